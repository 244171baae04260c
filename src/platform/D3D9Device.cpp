// The Direct3D device over OpenGL's fixed-function pipeline.
//
// Direct3D state is recorded as set and translated to GL at each draw, so
// that what the game sets persists exactly as it would on the device, and the
// layer's own temporary GL changes (screen-space projection, clear masks)
// never show through. The frame is drawn straight into the window when the
// window's drawable is the back buffer's size and has its formats; otherwise
// into our own framebuffer object, which Present copies to the window.
#include "math/FloatBits.h"
#include "platform/D3D9Local.h"
#include "platform/SdlWindow.h"
#include "platform/VideoTestHooks.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The constructor copies this into world, view and projection, so a new device starts with all
// three transforms as the identity.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-vector product: a is applied first.
void Multiply(const float* a, const float* b, float* out)
{
    // out[row][col] is the dot product of a's row with b's column, on row-major 4x4 arrays. out is
    // written while a and b are still being read, so out must be a separate array from both.
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + col];
            out[row * 4 + col] = sum;
        }
    }
}

// Any value not listed here, D3DCMP_ALWAYS included, becomes GL_ALWAYS, so an unknown function
// lets every fragment pass.
GLenum CompareFunction(DWORD func)
{
    switch (func)
    {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DBLEND_ONE and every other value not listed here map to GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

// Direct3D compares the 8-bit alpha with the integer reference; GL compares
// floats, so the reference moves a quarter step to the side that keeps the
// same set of 8-bit values passing. Not half a step: a driver that rounds the
// reference to 8 bits, halves to even, would round half of those the wrong way.
float AlphaReference(DWORD func, DWORD reference)
{
    // Only the low byte of the reference counts. Example with GREATER and reference 128: Direct3D
    // passes alpha 129 to 255. The reference becomes 128.25 / 255, about 0.50294, which lies
    // between 128/255 and 129/255, so GL passes the same alphas.
    float ref = static_cast<float>(reference & 0xFF);
    // GREATER and LESSEQUAL split the values just above the reference, so the shift up puts the
    // reference itself on the lower side. LESS and GREATEREQUAL shift down, which puts it on the
    // upper side. EQUAL, NOTEQUAL, NEVER and ALWAYS keep the exact value.
    if (func == D3DCMP_GREATER || func == D3DCMP_LESSEQUAL)
        ref += 0.25f;
    else if (func == D3DCMP_LESS || func == D3DCMP_GREATEREQUAL)
        ref -= 0.25f;
    // The clamp holds the ends: reference 0 under LESS gives -0.25, which becomes 0, and reference
    // 255 under GREATER gives 255.25 / 255, which becomes 1.
    return std::min(1.0f, std::max(0.0f, ref / 255.0f));
}

// Only the low four bits pick the argument, so modifier bits above them are dropped. D3DTA_CURRENT
// and any other argument read the previous unit's output, which GL defines as the primary colour
// on unit 0.
GLint StageSource(DWORD argument)
{
    switch (argument & 0xF)
    {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    default:
        return GL_PREVIOUS;
    }
}

// Combiner function and its two sources for one stage operation.
void StageCombine(DWORD op, DWORD arg1, DWORD arg2, GLint& combine, GLint& source0, GLint& source1)
{
    // For the select operations source1 is unused by GL_REPLACE but still set to a fixed value, so
    // equal operations always produce equal StageKeys. That way ApplyStages does not resend an
    // unchanged environment.
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        combine = GL_REPLACE;
        source0 = StageSource(arg1);
        source1 = GL_PREVIOUS;
        break;
    case D3DTOP_SELECTARG2:
        combine = GL_REPLACE;
        source0 = StageSource(arg2);
        source1 = GL_PREVIOUS;
        break;
    case D3DTOP_MODULATE:
        combine = GL_MODULATE;
        source0 = StageSource(arg1);
        source1 = StageSource(arg2);
        break;
    // Operations not listed here, including D3DTOP_DISABLE, also take this path.
    default:
        // An active stage whose alpha operation is off passes the alpha on.
        combine = GL_REPLACE;
        source0 = GL_PREVIOUS;
        source1 = GL_PREVIOUS;
        break;
    }
}

// Example: min LINEAR with mip POINT gives GL_LINEAR_MIPMAP_NEAREST. Any min filter other than
// LINEAR counts as nearest. A mip filter of NONE or an unknown value gives a filter without
// mipmaps, so levels that were never built are not sampled.
GLint MinFilter(DWORD min, DWORD mip)
{
    bool linear = min == D3DTEXF_LINEAR;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == D3DTEXF_LINEAR)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// Turns the primitive count into the number of vertices or indices the draw reads. Example with 4
// triangles: a list reads 12, a strip or fan reads 6. The false result for an unknown type is what
// the draw calls return as D3DERR_INVALIDCALL.
bool PrimitiveMode(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum& mode, UINT& vertexCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        vertexCount = primitiveCount;
        return true;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        vertexCount = primitiveCount * 2;
        return true;
    case D3DPT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertexCount = primitiveCount + 1;
        return true;
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertexCount = primitiveCount * 3;
        return true;
    case D3DPT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertexCount = primitiveCount + 2;
        return true;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertexCount = primitiveCount + 2;
        return true;
    default:
        return false;
    }
}

// D3DCOLOR holds alpha in bits 24 to 31, red in 16 to 23, green in 8 to 15 and blue in 0 to 7; out
// receives RGBA in the range 0 to 1. Example: 0x80FF0000 gives (1, 0, 0, 0.502).
void ColorFloats(D3DCOLOR color, float* out)
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>(color >> 24) / 255.0f;
}

// Copies the components in GL's RGBA order without clamping, so values outside 0 to 1 reach GL as
// they are.
void ColorValue(const D3DCOLORVALUE& color, float* out)
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// An offset into the bound buffer object, as GL's pointer arguments take it.
const void* BufferOffset(size_t offset)
{
    // Once a buffer object is bound, GL reads the pointer argument as a byte offset, so the offset
    // is passed as if it were an address.
    return reinterpret_cast<const void*>(offset);
}

// The bytes that count vertices of the layout span at the given stride: the
// last vertex is read only as far as its own fields.
size_t VertexBytes(UINT count, UINT stride, const FvfLayout& layout)
{
    // Example: 3 vertices at stride 32 with a 24-byte layout span 2 * 32 + 24 = 88 bytes, not 96.
    // A count of zero returns 0 instead of letting count - 1 wrap.
    return count == 0 ? 0 : static_cast<size_t>(count - 1) * stride + layout.size;
}

// The converted positions that count screen-space vertices stream.
size_t ScreenPositionBytes(UINT count, const FvfLayout& layout)
{
    // Sixteen bytes (x, y, z, w as floats) per vertex for the array SetArrays streams.
    // DrawStreamed reserves this up front together with the rest of the draw.
    return layout.pretransformed ? static_cast<size_t>(count) * 4 * sizeof(float) : 0;
}

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // The comparison is bytewise. So 0.0 and -0.0 count as different, which costs at most one
    // needless update.
    return memcmp(&a, &b, sizeof(D3DMATRIX)) == 0;
}

// Appends the vertex numbers of primitiveCount primitives of the type as a
// list of triangles or of lines: first + the vertex's place among the draw's
// vertices (through `indices` when indexed, whose values start at
// firstIndex). False for points and unknown types.
bool AppendListIndices(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* indices,
                       D3DFORMAT indexFormat, UINT firstIndex, UINT first,
                       std::vector<uint16_t>& out)
{
    // For indexed draws, firstIndex is subtracted so that the number is relative to the first
    // vertex Gather copied, and first moves it past the batch's earlier vertices. Example: first
    // 10, index 7 and firstIndex 5 give 12. The result is narrowed to 16 bits; Gather keeps a
    // batch at 0x10000 vertices or fewer so it fits.
    auto vertex = [&](UINT i)
    {
        UINT place = indices ? IndexAt(indices, indexFormat, i) - firstIndex : i;
        return static_cast<uint16_t>(first + place);
    };
    switch (type)
    {
    case D3DPT_TRIANGLELIST:
        // A list is already a list: its indices pass through in order.
        for (UINT i = 0; i < primitiveCount * 3; ++i)
            out.push_back(vertex(i));
        return true;
    case D3DPT_TRIANGLEFAN:
        // Example with 2 primitives: (0, 1, 2) and (0, 2, 3), each triangle sharing vertex 0.
        for (UINT k = 1; k <= primitiveCount; ++k)
            out.insert(out.end(), {vertex(0), vertex(k), vertex(k + 1)});
        return true;
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle swaps its first two corners, so that all keep
        // the strip's winding.
        for (UINT k = 0; k < primitiveCount; ++k)
        {
            // Example: k = 1 gives (2, 1, 3) instead of (1, 2, 3).
            if (k % 2 == 0)
                out.insert(out.end(), {vertex(k), vertex(k + 1), vertex(k + 2)});
            else
                out.insert(out.end(), {vertex(k + 1), vertex(k), vertex(k + 2)});
        }
        return true;
    case D3DPT_LINELIST:
        // A line list passes through in order, two indices per line.
        for (UINT i = 0; i < primitiveCount * 2; ++i)
            out.push_back(vertex(i));
        return true;
    case D3DPT_LINESTRIP:
        // Example with 3 segments: (0, 1), (1, 2), (2, 3).
        for (UINT k = 0; k < primitiveCount; ++k)
            out.insert(out.end(), {vertex(k), vertex(k + 1)});
        return true;
    // Gather turns points away before it gets here, so this case is reached only for unknown
    // types.
    default:
        return false;
    }
}

// Turns a client array on or off, unless the shadow says it already is.
void SetClientArray(GLenum array, int8_t& shadowState, bool on)
{
    // The shadow is compared against exactly 1 or 0, so a shadow holding any other value always
    // makes the GL call and is then set.
    int8_t wanted = on ? 1 : 0;
    if (shadowState == wanted)
        return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
    shadowState = wanted;
}
} // namespace

// The key covers all six combiner fields, so ApplyStages resends a unit's texture environment
// whenever any one of them differs.
bool GlDevice::StageKey::operator==(const StageKey& other) const
{
    return colorCombine == other.colorCombine && colorSource0 == other.colorSource0 &&
           colorSource1 == other.colorSource1 && alphaCombine == other.alphaCombine &&
           alphaSource0 == other.alphaSource0 && alphaSource1 == other.alphaSource1;
}

// Makes no GL calls; Create does the GL setup in the current context. The destructor later deletes
// the context that is passed here.
GlDevice::GlDevice(SDL_Window* window, void* context, UINT width, UINT height,
                   D3DFORMAT backBufferFormat, D3DFORMAT depthFormat, UINT presentInterval)
    : window(window), context(context), width(width), height(height),
      backBufferFormat(backBufferFormat), depthFormat(depthFormat), presentInterval(presentInterval)
{
    memcpy(world.m, kIdentity, sizeof(kIdentity));
    memcpy(view.m, kIdentity, sizeof(kIdentity));
    memcpy(projection.m, kIdentity, sizeof(kIdentity));
}

// Clearing the flag first means FlushBatch, if anything below reaches it, returns without drawing
// the gathered vertices.
GlDevice::~GlDevice()
{
    // Nothing presents what was gathered after the last frame.
    batch.open = false;
    // Drops the references that SetTexture, SetStreamSource and SetIndices took on the game's
    // objects.
    for (int stage = 0; stage < kStageCount; ++stage)
        SetTexture(static_cast<DWORD>(stage), nullptr);
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    // Resources the game still holds outlive the context: they keep their
    // CPU side and give up their GL names, which die with the context.
    for (IUnknown* resource : resources)
    {
        // dynamic_cast picks the resource kind; entries that are none of these three are left
        // untouched.
        if (GlTexture* texture = dynamic_cast<GlTexture*>(resource))
            texture->Orphan();
        else if (GlVertexBuffer* buffer = dynamic_cast<GlVertexBuffer*>(resource))
            buffer->Orphan();
        else if (GlIndexBuffer* indices = dynamic_cast<GlIndexBuffer*>(resource))
            indices->Orphan();
    }
    // GL objects are deleted only while video is up and a context exists, and only after
    // MakeCurrent, since GL calls act on the current context.
    if (PlatformVideoReady() && context)
    {
        MakeCurrent();
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (colorBuffer)
            glDeleteRenderbuffers(1, &colorBuffer);
        if (depthBuffer)
            glDeleteRenderbuffers(1, &depthBuffer);
        if (streamBuffer)
            glDeleteBuffers(1, &streamBuffer);
        // Fence slots that were never used hold null and are skipped.
        for (GLsync fence : frameFences)
        {
            if (fence)
                glDeleteSync(fence);
        }
        // The context is released from the window before it is deleted.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
}

// Fails unless the driver is desktop GL 2.1 or later with framebuffer objects and BGRA vertex
// colours. SetArrays needs BGRA for its colour pointer. Range mapping and sync objects are
// optional: streamMapping and frameFencing choose the paths Stream and EndFrame take. libepoxy
// reports the version times ten, so 21 means 2.1.
bool GlDevice::Create()
{
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 21)
        return false;
    if (epoxy_gl_version() < 30 && !epoxy_has_gl_extension("GL_ARB_framebuffer_object"))
        return false;
    if (epoxy_gl_version() < 32 && !epoxy_has_gl_extension("GL_ARB_vertex_array_bgra"))
        return false;
    streamMapping = epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_map_buffer_range");
    frameFencing = epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_sync");
    // ApplyStages and ApplyLights address GL units and lights directly by stage and light number,
    // so the driver must offer at least kStageCount units and kLightCount lights.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    GLint maxLights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    if (units < kStageCount || maxLights < kLightCount)
        return false;

    // When the window's drawable fits, framebuffer stays 0: Present then skips its blit and
    // rebinds 0. Otherwise an offscreen target that is not complete fails creation.
    if (!WindowIsBackBuffer() && !CreateFramebuffer())
        return false;

    // Direct3D's implicit defaults where GL's differ.
    glDisable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Vertex colours can then replace only the material's diffuse; ApplyState turns
    // GL_COLOR_MATERIAL on only for layouts that carry a diffuse colour.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    const float zero[4] = {0, 0, 0, 0};
    // GL gives light 0 a white specular by default; zeroing it on every light keeps specular
    // highlights off.
    for (int i = 0; i < kLightCount; ++i)
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, zero);
    // Alignment 1 lets rows of any width pass packed, as ReadPixels expects when it copies rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Every draw sets a vertex pointer, so the vertex array stays enabled for the device's whole
    // life.
    glEnableClientState(GL_VERTEX_ARRAY);
    // Every unit combines with plain colour and alpha operands. Only the combine function and its
    // sources change per draw, in ApplyStages.
    for (int unit = 0; unit < kStageCount; ++unit)
    {
        ActiveUnit(unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    }
    // This only records the states; ApplyState sends them to GL at the first draw.
    SetDefaultStates();

    // The stream buffer gets no storage here; ReserveStream allocates it at the first streamed
    // draw.
    glGenBuffers(1, &streamBuffer);

    // The whole target starts cleared to opaque black with depth 1.
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Any GL error raised during setup fails creation.
    return glGetError() == GL_NO_ERROR;
}

bool GlDevice::WindowIsBackBuffer()
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (drawableWidth != static_cast<int>(width) || drawableHeight != static_cast<int>(height))
        return false;
    // The bit-count queries describe the bound framebuffer, so the window's is bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // X8R8G8B8 does not need alpha bits. Any depth format other than D16 and D24S8, none included,
    // accepts whatever depth the window has.
    if (red != 8 || green != 8 || blue != 8)
        return false;
    if (backBufferFormat == D3DFMT_A8R8G8B8 && alpha != 8)
        return false;
    if (depthFormat == D3DFMT_D16)
        return depth == 16;
    if (depthFormat == D3DFMT_D24S8)
        return depth == 24 && stencil == 8;
    return true;
}

bool GlDevice::CreateFramebuffer()
{
    // The framebuffer stays bound on return, so draws go into it. Names are kept even when it is
    // incomplete; the destructor deletes them.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    // The colour storage is RGBA8 only when the back buffer has alpha; otherwise it is RGB8.
    glRenderbufferStorage(GL_RENDERBUFFER, backBufferFormat == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8,
                          static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    if (depthFormat != D3DFMT_UNKNOWN)
    {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        // D16 gets a depth-only attachment; any other format gets packed 24-bit depth with 8-bit
        // stencil.
        bool d16 = depthFormat == D3DFMT_D16;
        glRenderbufferStorage(GL_RENDERBUFFER, d16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                              static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                  d16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                  GL_RENDERBUFFER, depthBuffer);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlDevice::SetDefaultStates()
{
    // The depth test starts on only when the device has a depth buffer.
    renderStates[D3DRS_ZENABLE] = depthFormat != D3DFMT_UNKNOWN ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
    renderStates[D3DRS_ALPHAREF] = 0;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_AMBIENT] = 0;
    renderStates[D3DRS_FOGENABLE] = FALSE;
    renderStates[D3DRS_FOGCOLOR] = 0;
    // Fog start and end are stored as the bit patterns of floats; ApplyState reads them back with
    // BitsFloat.
    renderStates[D3DRS_FOGSTART] = FloatBits(0.0f);
    renderStates[D3DRS_FOGEND] = FloatBits(1.0f);
    renderStates[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        samplerStates[stage][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        samplerStates[stage][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        samplerStates[stage][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        // Stage 0 starts by multiplying the texture with the incoming colour and taking alpha from
        // the texture; later stages start disabled, which ends the chain in ApplyStages.
        stageStates[stage][D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stageStates[stage][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates[stage][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stageStates[stage][D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stageStates[stage][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates[stage][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts by reading the coordinate set with its own number.
        stageStates[stage][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
    }
    // The viewport starts as the whole back buffer with depth 0 to 1.
    viewport = {0, 0, width, height, 0.0f, 1.0f};
    for (D3DLIGHT9& light : lights)
    {
        memset(&light, 0, sizeof(light));
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        // Each light slot starts as a white directional light along +z.
        light.Direction = {0, 0, 1};
    }
}

ULONG GlDevice::AddRef()
{
    return ++refCount;
}

// Returns the count after the decrement; at zero the device deletes itself, so the caller must not
// touch it again.
ULONG GlDevice::Release()
{
    ULONG count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

void GlDevice::Forget(IUnknown* resource)
{
    // Once removed, the destructor no longer orphans this resource.
    resources.erase(std::remove(resources.begin(), resources.end(), resource), resources.end());
    // GL may hand a name out again, and deleting a bound buffer unbinds it:
    // the shadow must not think the name bound.
    if (GlTexture* texture = dynamic_cast<GlTexture*>(resource))
    {
        for (GLuint& bound : shadow.unitTexture)
        {
            if (bound == texture->Name())
                bound = 0;
        }
    }
    // A vertex or index buffer name is checked against both binding shadows.
    GLuint buffer = 0;
    if (GlVertexBuffer* vertices = dynamic_cast<GlVertexBuffer*>(resource))
        buffer = vertices->Name();
    else if (GlIndexBuffer* indices = dynamic_cast<GlIndexBuffer*>(resource))
        buffer = indices->Name();
    if (buffer && shadow.arrayBuffer == buffer)
        shadow.arrayBuffer = 0;
    if (buffer && shadow.elementBuffer == buffer)
        shadow.elementBuffer = 0;
}

// Skips the GL call when the shadow already matches. This holds only while every change of the
// active unit goes through here.
void GlDevice::ActiveUnit(int unit)
{
    if (shadow.activeUnit != unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        shadow.activeUnit = unit;
    }
}

// The same rule holds for the client unit, which selects the texture coordinate array that pointer
// and enable calls act on.
void GlDevice::ClientUnit(int unit)
{
    if (shadow.clientUnit != unit)
    {
        glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        shadow.clientUnit = unit;
    }
}

// Example: with shadowed 1 and on true, nothing is sent; with shadowed 0, glEnable runs and the
// shadow becomes 1.
void GlDevice::Toggle(GLenum capability, bool on, int8_t& shadowed)
{
    if (shadowed == static_cast<int8_t>(on))
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    shadowed = static_cast<int8_t>(on);
}

void GlDevice::MakeCurrent()
{
    // Another device's context may have been made current since.
    if (SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
}

// Binds on unit 0 and records it there, so the next ApplyStages sees what unit 0 now holds and
// rebinds its own texture if that differs.
void GlDevice::BindForTransfer(GlTexture* texture)
{
    // Gathered draws sample the texture as it was when they were made.
    FlushBatch();
    MakeCurrent();
    ActiveUnit(0);
    glBindTexture(GL_TEXTURE_2D, texture->Name());
    shadow.unitTexture[0] = texture->Name();
}

// Any target other than GL_ARRAY_BUFFER is shadowed as the element buffer, so only those two
// targets may be passed.
void GlDevice::BindBuffer(GLenum target, GLuint buffer)
{
    GLuint& bound = target == GL_ARRAY_BUFFER ? shadow.arrayBuffer : shadow.elementBuffer;
    if (bound != buffer)
    {
        glBindBuffer(target, buffer);
        bound = buffer;
    }
}

// The request fits when the offset StreamStart gives plus bytes stays within capacity. Otherwise
// glBufferData with no data gives the buffer new storage and the head returns to 0.
void GlDevice::ReserveStream(size_t bytes)
{
    if (StreamStart() + bytes <= streamCapacity)
        return;
    // New storage: what earlier draws read stays theirs.
    const size_t kMinimumCapacity = 1 << 20;
    // Capacity only grows: it becomes at least 1 MiB and at least the request. Example: a 3 MiB
    // request against 1 MiB of storage makes 3 MiB.
    streamCapacity = std::max(streamCapacity, std::max(kMinimumCapacity, bytes));
    BindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity), nullptr, GL_STREAM_DRAW);
    streamHead = 0;
}

// Copies bytes into the stream buffer at the reserved offset and moves the head past them, so the
// next call writes after them. It calls ReserveStream itself. A draw that streams several arrays
// reserves them all first, in DrawStreamed, so a later call cannot replace the storage an earlier
// one wrote into.
GlDevice::DrawSource GlDevice::Stream(const void* bytes, size_t size)
{
    ReserveStream(size);
    size_t offset = StreamStart();
    BindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    void* target = nullptr;
    if (streamMapping)
    {
        // Nothing drawn since the storage was made reads this range.
        target = glMapBufferRange(
            GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    }
    // When mapping is unavailable or fails, target stays null and the bytes go through
    // glBufferSubData instead.
    if (target)
    {
        memcpy(target, bytes, size);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    else
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                        static_cast<GLsizeiptr>(size), bytes);
    streamHead = offset + size;
    // The CPU pointer is kept alongside the buffer and offset; SetArrays reads screen positions
    // from it.
    return {static_cast<const uint8_t*>(bytes), streamBuffer, offset};
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    // A null caps pointer is rejected before anything is written.
    if (!caps)
        return D3DERR_INVALIDCALL;
    FillDeviceCaps(caps);
    return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // States outside the table are rejected. Setting the value a state already holds returns
    // before BeforeChange.
    if (state < 0 || state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    if (renderStates[state] == value)
        return D3D_OK;
    BeforeChange(true);
    renderStates[state] = value;
    // The version counters let ApplyState resend fog and ambient only when one of their states has
    // changed.
    if (state == D3DRS_FOGCOLOR || state == D3DRS_FOGSTART || state == D3DRS_FOGEND)
        ++fogVersion;
    if (state == D3DRS_AMBIENT)
        ++ambientVersion;
    return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // The sampler and the state type must both lie inside the tables.
    if (sampler >= static_cast<DWORD>(kStageCount) || type < 0 || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    // BeforeChange is told whether the value differs, and it runs before the new value is stored.
    BeforeChange(samplerStates[sampler][type] != value);
    samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= static_cast<DWORD>(kStageCount) || type < 0 || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    BeforeChange(stageStates[stage][type] != value);
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // Only world, view and projection are kept; any other transform is rejected.
    if (!matrix)
        return D3DERR_INVALIDCALL;
    D3DMATRIX* target = nullptr;
    uint64_t* version = nullptr;
    switch (state)
    {
    case D3DTS_WORLD:
        target = &world;
        version = &worldVersion;
        break;
    case D3DTS_VIEW:
        target = &view;
        version = &viewVersion;
        break;
    case D3DTS_PROJECTION:
        target = &projection;
        version = &projectionVersion;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // The same matrix again changes nothing GL must be told.
    if (SameMatrix(*target, *matrix))
        return D3D_OK;
    // Screen-space vertices ignore transforms, so a change counts against the open batch only when
    // it holds transformed vertices. Gather separately draws a batch whose world differs.
    BeforeChange(BatchReadsTransforms());
    *target = *matrix;
    ++*version;
    return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* newViewport)
{
    // Subtracting instead of adding avoids unsigned overflow once X is known to be within width.
    // Example: width 640, X 600 and Width 100 fails because 100 > 40.
    if (!newViewport || newViewport->Width == 0 || newViewport->Height == 0 ||
        newViewport->X > width || newViewport->Width > width - newViewport->X ||
        newViewport->Y > height || newViewport->Height > height - newViewport->Y)
        return D3DERR_INVALIDCALL;
    // The bytewise comparison includes MinZ and MaxZ.
    if (memcmp(&viewport, newViewport, sizeof(viewport)) == 0)
        return D3D_OK;
    BeforeChange(true);
    viewport = *newViewport;
    // The version makes ApplyTransforms resend the GL viewport and depth range.
    ++viewportVersion;
    return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil)
{
    // Gathered draws are drawn first, so they land under the clear and not on top of it.
    FlushBatch();
    MakeCurrent();
    // Depth or stencil clears need a depth buffer, and stencil clears need D24S8.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depthFormat == D3DFMT_UNKNOWN)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && depthFormat != D3DFMT_D24S8)
        return D3DERR_INVALIDCALL;
    if (rectCount > 0 && !rects)
        return D3DERR_INVALIDCALL;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        bits |= GL_DEPTH_BUFFER_BIT;
    // No draw tests or writes the stencil, so clearing it with the depth it
    // shares a buffer with changes nothing that can be seen, and spares the
    // driver a clear that must keep the stencil bits of every pixel.
    if ((flags & D3DCLEAR_STENCIL) || ((flags & D3DCLEAR_ZBUFFER) && depthFormat == D3DFMT_D24S8))
        bits |= GL_STENCIL_BUFFER_BIT;
    if (!bits)
        return D3D_OK;

    // A clear writes whatever the masks say: depth is cleared even while
    // depth writes are off. The masks are restored at the next draw.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // The shadow is set to on, so the next ApplyState turns depth writes off again if the game has
    // them off.
    shadow.depthMask = 1;
    glStencilMask(0xFFFFFFFFu);
    float rgba[4];
    ColorFloats(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    // z is clamped to the depth range 0 to 1.
    glClearDepth(std::min(1.0f, std::max(0.0f, z)));
    glClearStencil(static_cast<GLint>(stencil));
    // The scissor limits each clear to the viewport or to its rectangle; it is turned off again
    // before returning.
    glEnable(GL_SCISSOR_TEST);
    LONG left = static_cast<LONG>(viewport.X);
    LONG top = static_cast<LONG>(viewport.Y);
    LONG right = left + static_cast<LONG>(viewport.Width);
    LONG bottom = top + static_cast<LONG>(viewport.Height);
    // With no rectangles the viewport is cleared once.
    DWORD count = rectCount > 0 ? rectCount : 1;
    for (DWORD i = 0; i < count; ++i)
    {
        LONG x1 = left, y1 = top, x2 = right, y2 = bottom;
        if (rectCount > 0)
        {
            x1 = std::max(x1, rects[i].x1);
            y1 = std::max(y1, rects[i].y1);
            x2 = std::min(x2, rects[i].x2);
            y2 = std::min(y2, rects[i].y2);
        }
        // A rectangle that misses the viewport leaves an empty box and is skipped.
        if (x2 <= x1 || y2 <= y1)
            continue;
        // GL counts rows from the bottom.
        glScissor(x1, static_cast<GLint>(height) - y2, x2 - x1, y2 - y1);
        // Example: height 480 and rows 10 to 50 give GL y 430 and height 40.
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

HRESULT GlDevice::BeginScene()
{
    // Only the pairing is tracked: a second BeginScene fails, and so does EndScene without one.
    // Draws do not check inScene.
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    // The source and destination rectangles, the window and the region are ignored.
    FlushBatch();
    MakeCurrent();
    if (framebuffer)
    {
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        bool sameSize =
            drawableWidth == static_cast<int>(width) && drawableHeight == static_cast<int>(height);
        // The back buffer is stretched over the whole drawable: copied pixel for pixel when the
        // sizes match, filtered when it has to scale.
        glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0,
                          drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
    }
    // EndFrame runs before the swap, so its fence and flush cover all of this frame's GL work.
    EndFrame();
    SDL_GL_SwapWindow(window);
    // The blit left other framebuffers bound, so the back buffer is rebound for both drawing and
    // reading (0 when the window is the back buffer).
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return D3D_OK;
}

void GlDevice::EndFrame()
{
    // The swap of an EGL pbuffer (the window of SDL's offscreen driver) is a
    // no-op that hands the driver nothing, and a swap need not wait for the
    // driver: without the flush and the wait, the driver keeps the draws of
    // every frame queued behind it, in memory.
    if (!frameFencing)
    {
        // Without sync objects, every frame waits for the GPU to finish.
        glFinish();
        return;
    }
    const GLuint64 kWaitNs = 1000000000;
    // A ring of kFramesInFlight fences: the slot reused now holds the fence from kFramesInFlight
    // frames ago. Waiting on it caps how far the CPU runs ahead.
    GLsync& oldest = frameFences[frameFence];
    if (oldest)
    {
        // The flush bit makes sure the fence itself reaches the driver. The wait gives up after
        // one second and its result is not checked, so a timeout only lets the frame go on.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    frameFence = (frameFence + 1) % kFramesInFlight;
    glFlush();
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // The index must be below kLightCount, and only point, spot and directional types are
    // accepted.
    if (!light || index >= static_cast<DWORD>(kLightCount))
        return D3DERR_INVALIDCALL;
    if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT &&
        light->Type != D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // The game hands over its lights every frame, mostly unchanged.
    if (memcmp(&lights[index], light, sizeof(D3DLIGHT9)) == 0)
        return D3D_OK;
    BeforeChange(true);
    lights[index] = *light;
    // Any change to a light bumps lightsVersion, so ApplyLights resends every light.
    ++lightsVersion;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index >= static_cast<DWORD>(kLightCount))
        return D3DERR_INVALIDCALL;
    // Any nonzero BOOL counts as on, so TRUE and 2 compare equal here.
    if (lightEnabled[index] == (enable != FALSE))
        return D3D_OK;
    BeforeChange(true);
    lightEnabled[index] = enable != FALSE;
    ++lightsVersion;
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* newMaterial)
{
    if (!newMaterial)
        return D3DERR_INVALIDCALL;
    // The bytewise comparison skips a material that is set again unchanged.
    if (memcmp(&material, newMaterial, sizeof(material)) == 0)
        return D3D_OK;
    BeforeChange(true);
    material = *newMaterial;
    ++materialVersion;
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= static_cast<DWORD>(kStageCount))
        return D3DERR_INVALIDCALL;
    // The pointer must be null or a GlTexture, since it is cast without a check.
    GlTexture* glTexture = static_cast<GlTexture*>(texture);
    BeforeChange(glTexture != textures[stage]);
    // The new texture gets its reference before the old one is released. So setting the texture a
    // stage already holds never drops its last reference in between.
    if (glTexture)
        glTexture->AddRef();
    GlTexture* old = textures[stage];
    textures[stage] = glTexture;
    if (old)
        old->Release();
    return D3D_OK;
}

HRESULT GlDevice::SetFVF(DWORD newFvf)
{
    // The FVF is not checked here; draws decode it and reject a layout that is not valid.
    BeforeChange(newFvf != fvf);
    fvf = newFvf;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(void* shader)
{
    // Only null, meaning the fixed-function pipeline, is accepted.
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GlDevice::SetPixelShader(void* shader)
{
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                  UINT stride)
{
    // Only stream 0 exists. No flush is needed: gathered draws hold copies of their vertices, and
    // DrawPrimitive flushes before drawing from a buffer.
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    GlVertexBuffer* glBuffer = static_cast<GlVertexBuffer*>(buffer);
    if (glBuffer)
        glBuffer->AddRef();
    if (streamSource)
        streamSource->Release();
    streamSource = glBuffer;
    streamOffset = offset;
    streamStride = stride;
    return D3D_OK;
}

// As with the stream, the new reference is taken before the old one is released, and gathered
// draws keep their own index copies.
HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    GlIndexBuffer* glIndices = static_cast<GlIndexBuffer*>(indices);
    if (glIndices)
        glIndices->AddRef();
    if (indexBuffer)
        indexBuffer->Release();
    indexBuffer = glIndices;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD bufferFvf, D3DPOOL,
                                     IDirect3DVertexBuffer9** buffer, void*)
{
    // The out pointer is nulled before any other check, so it is null on every failure.
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    // With an FVF given, the buffer must hold at least one whole vertex of that layout.
    if (bufferFvf != 0)
    {
        FvfLayout layout = DecodeFvf(bufferFvf);
        if (!layout.valid || length < static_cast<UINT>(layout.size))
            return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    // The buffer is listed in resources before Create runs. If Create fails, the reference from
    // new is released and nothing is handed back.
    GlVertexBuffer* created = new GlVertexBuffer(this, length, usage);
    resources.push_back(created);
    if (!created->Create())
    {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL,
                                    IDirect3DIndexBuffer9** buffer, void*)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Only 16-bit and 32-bit indices are accepted.
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    GlIndexBuffer* created = new GlIndexBuffer(this, length, usage, format);
    resources.push_back(created);
    if (!created->Create())
    {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateTexture(UINT textureWidth, UINT textureHeight, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Each side must be from 1 to kMaxTextureSide, and the format must have a known size per
    // pixel.
    if (textureWidth == 0 || textureHeight == 0 || textureWidth > kMaxTextureSide ||
        textureHeight > kMaxTextureSide || TextureFormatBytes(format) == 0)
        return D3DERR_INVALIDCALL;
    // The texture's name is made in this device's context, whichever was
    // current before.
    MakeCurrent();
    GlTexture* created =
        new GlTexture(this, textureWidth, textureHeight, levels, usage, format, pool);
    resources.push_back(created);
    if (!created->Create())
    {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    GLenum mode;
    UINT vertexCount;
    if (!streamSource || streamStride == 0 ||
        !PrimitiveMode(type, primitiveCount, mode, vertexCount))
        return D3DERR_INVALIDCALL;
    // The end is computed in 64 bits so a large start or stride cannot wrap. Example: offset 0,
    // start 10, 6 vertices and stride 32 end at byte 512, which must not pass the buffer's length.
    uint64_t end = streamOffset + (static_cast<uint64_t>(startVertex) + vertexCount) * streamStride;
    if (end > streamSource->Length())
        return D3DERR_INVALIDCALL;
    // Gathered draws go first to keep the game's draw order.
    FlushBatch();
    size_t offset = streamOffset + static_cast<size_t>(startVertex) * streamStride;
    DrawSource vertices = {streamSource->Data() + offset, streamSource->Name(), offset};
    return Draw(type, primitiveCount, vertices, streamStride, vertexCount, nullptr, D3DFMT_UNKNOWN);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex,
                                       UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    GLenum mode;
    UINT indexCount;
    if (!streamSource || !indexBuffer || streamStride == 0 || vertexCount == 0 ||
        !PrimitiveMode(type, primitiveCount, mode, indexCount))
        return D3DERR_INVALIDCALL;
    // The indices read, from startIndex on, must lie within the index buffer.
    if (static_cast<uint64_t>(startIndex) + indexCount > indexBuffer->IndexCount())
        return D3DERR_INVALIDCALL;
    // base is the byte where vertex 0 of the draw sits, and a negative baseVertex can put it
    // before the buffer. Example: offset 0, baseVertex -2 and stride 20 give -40, which is
    // rejected.
    int64_t base =
        static_cast<int64_t>(streamOffset) + static_cast<int64_t>(baseVertex) * streamStride;
    if (base < 0 || base > static_cast<int64_t>(streamSource->Length()))
        return D3DERR_INVALIDCALL;
    // Example: length 1000, base 200 and stride 20 leave 40 whole vertices, so minIndex +
    // vertexCount must be at most 40.
    uint64_t available = (streamSource->Length() - static_cast<uint64_t>(base)) / streamStride;
    if (static_cast<uint64_t>(minIndex) + vertexCount > available)
        return D3DERR_INVALIDCALL;
    size_t indexOffset = static_cast<size_t>(startIndex) * indexBuffer->IndexSize();
    DrawSource indices = {indexBuffer->Data() + indexOffset, indexBuffer->Name(), indexOffset};
    // Every index must name a vertex inside the buffer: GL reads whatever it names.
    if (indexBuffer->MaxIndex() >= available)
    {
        for (UINT i = 0; i < indexCount; ++i)
        {
            if (IndexAt(indices.bytes, indexBuffer->Format(), i) >= available)
                return D3DERR_INVALIDCALL;
        }
    }
    FlushBatch();
    DrawSource vertices = {streamSource->Data() + base, streamSource->Name(),
                           static_cast<size_t>(base)};
    // The count passed runs from vertex 0 to the end of the declared range, so the screen-space
    // conversion in SetArrays covers every vertex the declared range reaches.
    return Draw(type, primitiveCount, vertices, streamStride, minIndex + vertexCount, &indices,
                indexBuffer->Format());
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride)
{
    GLenum mode;
    UINT vertexCount;
    if (!vertices || stride == 0 || !PrimitiveMode(type, primitiveCount, mode, vertexCount))
        return D3DERR_INVALIDCALL;
    FvfLayout layout = DecodeFvf(fvf);
    // A draw of zero primitives is rejected here before anything is reset or gathered.
    if (!layout.valid || stride < static_cast<UINT>(layout.size) || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    // The draw resets stream 0 either way.
    SetStreamSource(0, nullptr, 0, 0);
    // Gathered draws are merged and drawn later. Only those Gather refuses (points, or more than
    // 0x10000 vertices) are streamed now, after the batch so far is drawn.
    if (Gather(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, 0, vertexCount,
               nullptr, D3DFMT_UNKNOWN))
        return D3D_OK;
    FlushBatch();
    return DrawStreamed(type, primitiveCount, vertices, VertexBytes(vertexCount, stride, layout),
                        stride, vertexCount, nullptr, 0, D3DFMT_UNKNOWN);
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                         UINT primitiveCount, const void* indices,
                                         D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    GLenum mode;
    UINT indexCount;
    if (!indices || !vertices || stride == 0 || vertexCount == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) ||
        !PrimitiveMode(type, primitiveCount, mode, indexCount))
        return D3DERR_INVALIDCALL;
    // Every index must fall in minIndex to minIndex + vertexCount - 1, and this is checked before
    // anything is reset.
    for (UINT i = 0; i < indexCount; ++i)
    {
        UINT index = IndexAt(indices, indexFormat, i);
        if (index < minIndex || index >= minIndex + vertexCount)
            return D3DERR_INVALIDCALL;
    }
    FvfLayout layout = DecodeFvf(fvf);
    if (!layout.valid || stride < static_cast<UINT>(layout.size) || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    // The draw resets stream 0 and the indices either way.
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
    if (Gather(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride, minIndex,
               vertexCount, indices, indexFormat))
        return D3D_OK;
    FlushBatch();
    // Indices count from the start of the game's array, so vertices from 0 to the end of the
    // declared range are streamed. Example: minIndex 4 and vertexCount 6 stream 10 vertices.
    return DrawStreamed(
        type, primitiveCount, vertices, VertexBytes(minIndex + vertexCount, stride, layout), stride,
        minIndex + vertexCount, indices,
        static_cast<size_t>(indexCount) * (indexFormat == D3DFMT_INDEX32 ? 4 : 2), indexFormat);
}

HRESULT GlDevice::DrawStreamed(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                               size_t vertexBytes, UINT stride, UINT vertexCount,
                               const void* indices, size_t indexBytes, D3DFORMAT indexFormat)
{
    MakeCurrent();
    // One reservation covers all the arrays of this draw, the screen positions SetArrays streams
    // included, plus alignment slack for each stream (three with indices, two without). That way
    // no later Stream replaces the storage an earlier one wrote into.
    ReserveStream(vertexBytes + indexBytes + ScreenPositionBytes(vertexCount, DecodeFvf(fvf)) +
                  (indices ? 3 : 2) * kStreamAlignment);
    DrawSource vertexSource = Stream(vertices, vertexBytes);
    if (!indices)
        return Draw(type, primitiveCount, vertexSource, stride, vertexCount, nullptr,
                    D3DFMT_UNKNOWN);
    DrawSource indexSource = Stream(indices, indexBytes);
    return Draw(type, primitiveCount, vertexSource, stride, vertexCount, &indexSource, indexFormat);
}

bool GlDevice::BatchReadsTransforms() const
{
    // True only while a batch is open and the current FVF is not pretransformed.
    return batch.open && !DecodeFvf(fvf).pretransformed;
}

bool GlDevice::Gather(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices,
                      UINT stride, UINT firstVertex, UINT vertexCount, const void* indices,
                      D3DFORMAT indexFormat)
{
    // Merges drawn-from-memory triangles or lines into one 16-bit indexed list, so many small
    // draws become one.
    const bool lines = type == D3DPT_LINELIST || type == D3DPT_LINESTRIP;
    // False means the caller must draw this one itself. 0x10000 is the most vertices 16-bit
    // indices can reach.
    if (type == D3DPT_POINTLIST || vertexCount > 0x10000)
        return false;
    const FvfLayout layout = DecodeFvf(fvf);
    // Screen vertices read no world transform; the others are drawn under the
    // batch's (a world set anew draws the batch first).
    const bool sameWorld = layout.pretransformed || SameMatrix(world, batch.world);
    // Lines and triangles, different strides, overflow past 0x10000 vertices and a different world
    // each draw the batch first.
    if (batch.open && (batch.lines != lines || batch.stride != stride ||
                       batch.vertexCount + vertexCount > 0x10000 || !sameWorld))
        FlushBatch();
    if (!batch.open)
    {
        batch.open = true;
        batch.lines = lines;
        batch.stride = stride;
        batch.world = world;
    }

    const UINT first = batch.vertexCount;
    const size_t at = batch.vertices.size();
    // The space grows by full strides, but only VertexBytes is copied, so the bytes past the last
    // vertex's fields are left as resize made them. Copying starts at firstVertex, which
    // AppendListIndices subtracts from each index.
    batch.vertices.resize(at + static_cast<size_t>(vertexCount) * stride);
    memcpy(&batch.vertices[at], vertices + static_cast<size_t>(firstVertex) * stride,
           VertexBytes(vertexCount, stride, layout));
    batch.vertexCount += vertexCount;
    // Example: a batch already holding 4 vertices takes a 2-triangle fan of 4 vertices as (4, 5,
    // 6) and (4, 6, 7).
    AppendListIndices(type, primitiveCount, indices, indexFormat, firstVertex, first,
                      batch.indices);
    return true;
}

void GlDevice::FlushBatch()
{
    if (!batch.open)
        return;
    // The batch is closed before drawing, so a FlushBatch reached from inside the draw, such as
    // through BindForTransfer, returns at once instead of drawing the batch twice.
    batch.open = false;
    if (!batch.indices.empty())
    {
        const UINT corners = batch.lines ? 2 : 3;
        // The primitive count is the index count over 2 or 3. Example: 12 triangle indices give 4
        // triangles.
        DrawStreamed(batch.lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST,
                     static_cast<UINT>(batch.indices.size()) / corners, batch.vertices.data(),
                     batch.vertices.size(), batch.stride, batch.vertexCount, batch.indices.data(),
                     batch.indices.size() * sizeof(uint16_t), D3DFMT_INDEX16);
    }
    // Clearing the vectors keeps their capacity for the next batch.
    batch.vertices.clear();
    batch.indices.clear();
    batch.vertexCount = 0;
}

HRESULT GlDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const DrawSource& vertices,
                       UINT stride, UINT vertexCount, const DrawSource* indices,
                       D3DFORMAT indexFormat)
{
    GLenum mode;
    UINT count;
    FvfLayout layout = DecodeFvf(fvf);
    // Every path rechecks the current FVF, the stride against its size, and the primitive type;
    // zero primitives are rejected.
    if (!layout.valid || stride < static_cast<UINT>(layout.size) || primitiveCount == 0 ||
        !PrimitiveMode(type, primitiveCount, mode, count))
        return D3DERR_INVALIDCALL;

    // Screen-space positions are converted for every vertex an index names.
    if (layout.pretransformed && indices)
    {
        // Example: indices reaching 9 with vertexCount 6 raise it to 10, so every vertex read gets
        // a converted position.
        for (UINT i = 0; i < count; ++i)
            vertexCount = std::max(vertexCount, IndexAt(indices->bytes, indexFormat, i) + 1);
    }
    MakeCurrent();
    // Order matters. The state comes first. ApplyStages needs the vertex buffer bound, since GL
    // records the bound array buffer with each coordinate pointer. SetArrays then sets the
    // position, normal and colour pointers.
    ApplyState(layout);
    BindBuffer(GL_ARRAY_BUFFER, vertices.buffer);
    ApplyStages(layout, vertices, stride);
    SetArrays(layout, vertices, stride, vertexCount);
    if (indices)
    {
        // Not a range draw: the indices were checked against the vertices,
        // not against the range the caller declared.
        BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->buffer);
        // The index offset is a byte offset into the bound element buffer.
        glDrawElements(mode, static_cast<GLsizei>(count),
                       indexFormat == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(indices->offset));
    }
    else
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    return D3D_OK;
}

void GlDevice::ApplyState(const FvfLayout& layout)
{
    bool screen = layout.pretransformed;

    // Any ZENABLE value other than D3DZB_FALSE turns the test on, but only when a depth buffer
    // exists.
    bool depthTest = renderStates[D3DRS_ZENABLE] != D3DZB_FALSE && depthFormat != D3DFMT_UNKNOWN;
    Toggle(GL_DEPTH_TEST, depthTest, shadow.depthTest);
    int8_t depthMask = renderStates[D3DRS_ZWRITEENABLE] ? 1 : 0;
    if (shadow.depthMask != depthMask)
    {
        glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        shadow.depthMask = depthMask;
    }
    GLenum depthFunc = CompareFunction(renderStates[D3DRS_ZFUNC]);
    if (shadow.depthFunc != depthFunc)
    {
        glDepthFunc(depthFunc);
        shadow.depthFunc = depthFunc;
    }

    bool alphaTest = renderStates[D3DRS_ALPHATESTENABLE] != FALSE;
    Toggle(GL_ALPHA_TEST, alphaTest, shadow.alphaTest);
    // The alpha function and reference are resent only while the test is on and one of them has
    // changed.
    if (alphaTest)
    {
        GLenum func = CompareFunction(renderStates[D3DRS_ALPHAFUNC]);
        float ref = AlphaReference(renderStates[D3DRS_ALPHAFUNC], renderStates[D3DRS_ALPHAREF]);
        if (shadow.alphaFunc != func || shadow.alphaRef != ref)
        {
            glAlphaFunc(func, ref);
            shadow.alphaFunc = func;
            shadow.alphaRef = ref;
        }
    }

    bool blend = renderStates[D3DRS_ALPHABLENDENABLE] != FALSE;
    Toggle(GL_BLEND, blend, shadow.blend);
    // Blend factors are resent only while blending is on and a factor has changed.
    if (blend)
    {
        GLenum source = BlendFactor(renderStates[D3DRS_SRCBLEND]);
        GLenum dest = BlendFactor(renderStates[D3DRS_DESTBLEND]);
        if (shadow.blendSource != source || shadow.blendDest != dest)
        {
            glBlendFunc(source, dest);
            shadow.blendSource = source;
            shadow.blendDest = dest;
        }
    }

    // D3DCULL_CCW removes triangles that wind counter-clockwise on screen.
    // Our target is not flipped, so screen winding is GL's window winding.
    DWORD cull = renderStates[D3DRS_CULLMODE];
    // D3DCULL_NONE and any other value turn culling off.
    Toggle(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW, shadow.cull);
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW)
    {
        // Culling the back faces with GL_CW as the front removes counter-clockwise triangles.
        // glCullFace is sent only together with a front-face change.
        GLenum front = cull == D3DCULL_CCW ? GL_CW : GL_CCW;
        if (shadow.frontFace != front)
        {
            glFrontFace(front);
            glCullFace(GL_BACK);
            shadow.frontFace = front;
        }
    }

    // Screen-space vertices are never lit or fogged.
    bool lit = renderStates[D3DRS_LIGHTING] != FALSE && !screen;
    Toggle(GL_LIGHTING, lit, shadow.lighting);
    if (lit)
    {
        ApplyLights();
        bool colorMaterial = layout.diffuse >= 0;
        // The shadow's material version is reset to 0 here. Unless materialVersion is also 0, this
        // forces the material to be sent again below.
        if (shadow.colorMaterial == 1 && !colorMaterial)
            shadow.materialVersion = 0; // the tracked colour overwrote the material's diffuse
        Toggle(GL_COLOR_MATERIAL, colorMaterial, shadow.colorMaterial);
        if (shadow.materialVersion != materialVersion)
        {
            float value[4];
            ColorValue(material.Diffuse, value);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, value);
            ColorValue(material.Ambient, value);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, value);
            ColorValue(material.Emissive, value);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, value);
            // Specular lighting is off on the device.
            const float zero[4] = {0, 0, 0, 0};
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
            // Shininess is clamped to 0 to 128, GL's range.
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS,
                        std::min(128.0f, std::max(0.0f, material.Power)));
            shadow.materialVersion = materialVersion;
        }
        if (shadow.ambientVersion != ambientVersion)
        {
            float ambient[4];
            ColorFloats(renderStates[D3DRS_AMBIENT], ambient);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
            shadow.ambientVersion = ambientVersion;
        }
    }

    // Only linear vertex fog is drawn; any other mode leaves fog off.
    bool fog = !screen && renderStates[D3DRS_FOGENABLE] != FALSE &&
               renderStates[D3DRS_FOGVERTEXMODE] == D3DFOG_LINEAR;
    Toggle(GL_FOG, fog, shadow.fog);
    if (fog && shadow.fogVersion != fogVersion)
    {
        float color[4];
        ColorFloats(renderStates[D3DRS_FOGCOLOR], color);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, BitsFloat(renderStates[D3DRS_FOGSTART]));
        glFogf(GL_FOG_END, BitsFloat(renderStates[D3DRS_FOGEND]));
        glFogfv(GL_FOG_COLOR, color);
        shadow.fogVersion = fogVersion;
    }

    // Transforms come last because ApplyLights, which runs earlier, leaves the view alone in the
    // modelview matrix.
    ApplyTransforms(screen);
}

void GlDevice::ApplyTransforms(bool screen)
{
    // Changing the viewport or switching between screen and transformed vertices resets
    // projectionMode. The screen projection depends on the viewport, so it is rebuilt below.
    if (shadow.viewportVersion != viewportVersion ||
        shadow.viewportScreen != static_cast<int8_t>(screen))
    {
        // GL counts viewport rows from the bottom of the target.
        glViewport(static_cast<GLint>(viewport.X),
                   static_cast<GLint>(height - viewport.Y - viewport.Height),
                   static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
        // Screen-space z is the depth value itself.
        if (screen)
            glDepthRange(0.0, 1.0);
        else
            glDepthRange(viewport.MinZ, viewport.MaxZ);
        shadow.viewportVersion = viewportVersion;
        shadow.viewportScreen = static_cast<int8_t>(screen);
        shadow.projectionMode = 0;
    }

    if (screen)
    {
        if (shadow.projectionMode != 2)
        {
            // Pixels with the origin at the top left of the viewport, z 0..1
            // to depth 0..1. No half-pixel shift: integer-cornered quads cover
            // the same pixels as on Direct3D.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // The reversed bottom and top put y down the screen. With near 0 and far -1, glOrtho
            // maps z to 2z - 1, so z 0 lands at depth 0 and z 1 at depth 1.
            glOrtho(viewport.X, viewport.X + viewport.Width, viewport.Y + viewport.Height,
                    viewport.Y, 0.0, -1.0);
            shadow.projectionMode = 2;
        }
        if (shadow.modelviewMode != 2)
        {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            shadow.modelviewMode = 2;
        }
        return;
    }

    if (shadow.projectionMode != 1 || shadow.projectionVersion != projectionVersion)
    {
        // Direct3D clips z to [0, w], GL to [-w, w]: z' = 2z - w.
        const float depthFix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
        float matrix[16];
        // With row vectors, Multiply(a, b) applies a first, so the projection runs before the
        // depth adjustment.
        Multiply(&projection.m[0][0], depthFix, matrix);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(matrix);
        shadow.projectionMode = 1;
        shadow.projectionVersion = projectionVersion;
    }
    if (shadow.modelviewMode != 1 || shadow.worldVersion != worldVersion ||
        shadow.viewVersion != viewVersion)
    {
        // Row-major row-vector matrices load as GL's column-major ones as they are.
        float matrix[16];
        // World is applied first, then view, so object space goes to view space as GL's modelview
        // expects.
        Multiply(&world.m[0][0], &view.m[0][0], matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(matrix);
        shadow.modelviewMode = 1;
        shadow.worldVersion = worldVersion;
        shadow.viewVersion = viewVersion;
    }
}

void GlDevice::ApplyLights()
{
    // GL transforms a light's position by the modelview in force when it is set, so the lights are
    // resent whenever they or the view change.
    if (shadow.lightsVersion == lightsVersion && shadow.lightsViewVersion == viewVersion)
        return;
    // Direct3D lights are in world space: GL takes them through the view alone.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view.m[0][0]);
    // Mode 0 makes ApplyTransforms reload world times view afterwards.
    shadow.modelviewMode = 0;
    for (int i = 0; i < kLightCount; ++i)
    {
        GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
        if (!lightEnabled[i])
        {
            // A disabled light is only turned off; its stored values stay as last sent.
            glDisable(id);
            continue;
        }
        const D3DLIGHT9& light = lights[i];
        float value[4];
        ColorValue(light.Diffuse, value);
        glLightfv(id, GL_DIFFUSE, value);
        ColorValue(light.Ambient, value);
        glLightfv(id, GL_AMBIENT, value);
        if (light.Type == D3DLIGHT_DIRECTIONAL)
        {
            // Direct3D gives the direction the light travels; GL wants the direction toward the
            // light, with w 0 for a light at infinity, hence the negation.
            const float direction[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z,
                                        0.0f};
            glLightfv(id, GL_POSITION, direction);
            // A cutoff of 180 makes it no spot light, and attenuation 1, 0, 0 leaves it undimmed.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        }
        else
        {
            const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
            glLightfv(id, GL_POSITION, position);
            glLightf(id, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, light.Attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
            if (light.Type == D3DLIGHT_SPOT)
            {
                const float direction[3] = {light.Direction.x, light.Direction.y,
                                            light.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                // Phi is the outer cone's full angle; the fall-off only approximates.
                float cutoff = light.Phi * 0.5f * 57.29578f;
                glLightf(id, GL_SPOT_CUTOFF, std::min(90.0f, std::max(0.0f, cutoff)));
                // The exponent is clamped to 0 to 128, GL's range.
                glLightf(id, GL_SPOT_EXPONENT, std::min(128.0f, std::max(0.0f, light.Falloff)));
            }
            else
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        glEnable(id);
    }
    shadow.lightsVersion = lightsVersion;
    shadow.lightsViewVersion = viewVersion;
}

void GlDevice::ApplySampler(int stage, GlTexture* texture)
{
    // Filters are kept on the texture itself because GL stores them in the texture object, not in
    // the unit. The texture must be bound on the active unit when this runs.
    GLint minFilter =
        MinFilter(samplerStates[stage][D3DSAMP_MINFILTER], samplerStates[stage][D3DSAMP_MIPFILTER]);
    GLint magFilter =
        samplerStates[stage][D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (texture->appliedMinFilter != minFilter)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        texture->appliedMinFilter = minFilter;
    }
    if (texture->appliedMagFilter != magFilter)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        texture->appliedMagFilter = magFilter;
    }
}

void GlDevice::ApplyStages(const FvfLayout& layout, const DrawSource& vertices, UINT stride)
{
    // The levels the draw may sample get their pixels first (handing them
    // over binds the texture for the transfer).
    for (int unit = 0; unit < kStageCount; ++unit)
    {
        GlTexture* texture = textures[unit];
        if (!texture)
            continue;
        // Mip levels are built only when the stage's mip filter would sample them.
        DWORD mip = samplerStates[unit][D3DSAMP_MIPFILTER];
        bool mipmapped = mip == D3DTEXF_POINT || mip == D3DTEXF_LINEAR;
        if (mipmapped)
            texture->BuildMips();
        texture->ZeroUnwritten(mipmapped);
    }

    // A disabled stage ends the chain; a stage without a texture passes its
    // input on unchanged, as an untextured draw.
    bool chain = true;
    // Example: with stage 1 set to D3DTOP_DISABLE, units 1 and above sample nothing even if
    // textures are set on them.
    for (int unit = 0; unit < kStageCount; ++unit)
    {
        const DWORD* states = stageStates[unit];
        if (states[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            chain = false;
        GlTexture* texture = textures[unit];
        // A texture without a GL name is not sampled.
        bool sample = chain && texture && texture->Name() != 0;
        int8_t enabled = static_cast<int8_t>(sample);
        if (shadow.unitEnabled[unit] != enabled)
        {
            ActiveUnit(unit);
            if (sample)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
            shadow.unitEnabled[unit] = enabled;
        }
        if (!sample)
        {
            // A unit that samples nothing also stops reading coordinates.
            if (shadow.texCoordArray[unit] != 0)
            {
                ClientUnit(unit);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                shadow.texCoordArray[unit] = 0;
            }
            continue;
        }

        // The binding, filters and environment all act on the active unit, so it is selected
        // first.
        ActiveUnit(unit);
        if (shadow.unitTexture[unit] != texture->Name())
        {
            glBindTexture(GL_TEXTURE_2D, texture->Name());
            shadow.unitTexture[unit] = texture->Name();
        }
        ApplySampler(unit, texture);

        StageKey key;
        StageCombine(states[D3DTSS_COLOROP], states[D3DTSS_COLORARG1], states[D3DTSS_COLORARG2],
                     key.colorCombine, key.colorSource0, key.colorSource1);
        StageCombine(states[D3DTSS_ALPHAOP], states[D3DTSS_ALPHAARG1], states[D3DTSS_ALPHAARG2],
                     key.alphaCombine, key.alphaSource0, key.alphaSource1);
        if (!(shadow.unitCombine[unit] == key))
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, key.colorCombine);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, key.colorSource0);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, key.colorSource1);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, key.alphaCombine);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, key.alphaSource0);
            glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, key.alphaSource1);
            shadow.unitCombine[unit] = key;
        }

        // Only the low 16 bits choose the set; the bits above are ignored.
        int set = static_cast<int>(states[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        ClientUnit(unit);
        if (set < layout.texSets)
        {
            // Each set is read as two floats at its offset within the vertex.
            glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride),
                              BufferOffset(vertices.offset + layout.texCoord[set]));
            SetClientArray(GL_TEXTURE_COORD_ARRAY, shadow.texCoordArray[unit], true);
        }
        else
        {
            // A set the vertex lacks reads as (0, 0).
            SetClientArray(GL_TEXTURE_COORD_ARRAY, shadow.texCoordArray[unit], false);
            // With the array off, this current value is what the unit reads.
            glMultiTexCoord4f(static_cast<GLenum>(GL_TEXTURE0 + unit), 0, 0, 0, 1);
        }
    }
}

void GlDevice::SetArrays(const FvfLayout& layout, const DrawSource& vertices, UINT stride,
                         UINT vertexCount)
{
    // Positions are read through vertices.bytes, the CPU copy, not from GL.
    if (layout.pretransformed)
    {
        // (x, y, z, rhw) in pixels becomes (x, y, z, 1) / rhw, so that the
        // divide gives the pixel back and rhw drives perspective correction.
        screenScratch.resize(static_cast<size_t>(vertexCount) * 4);
        for (UINT i = 0; i < vertexCount; ++i)
        {
            float position[4];
            memcpy(position, vertices.bytes + static_cast<size_t>(i) * stride, sizeof(position));
            // Example: x 100, y 50, z 0.5 with rhw 0.25 give w 4 and (400, 200, 2, 4); the divide
            // gives back (100, 50, 0.5). An rhw of 0 is treated as 1.
            float w = position[3] != 0.0f ? 1.0f / position[3] : 1.0f;
            screenScratch[i * 4 + 0] = position[0] * w;
            screenScratch[i * 4 + 1] = position[1] * w;
            screenScratch[i * 4 + 2] = position[2] * w;
            screenScratch[i * 4 + 3] = w;
        }
        // The converted positions are packed tightly, so the pointer uses stride 0.
        DrawSource positions = Stream(screenScratch.data(), screenScratch.size() * sizeof(float));
        glVertexPointer(4, GL_FLOAT, 0, BufferOffset(positions.offset));
        // Stream left the stream buffer bound, so the vertex buffer is bound again for the normal
        // and colour pointers that follow.
        BindBuffer(GL_ARRAY_BUFFER, vertices.buffer);
    }
    else
        glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), BufferOffset(vertices.offset));

    if (layout.normal >= 0)
    {
        glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride),
                        BufferOffset(vertices.offset + layout.normal));
        SetClientArray(GL_NORMAL_ARRAY, shadow.normalArray, true);
    }
    else
    {
        SetClientArray(GL_NORMAL_ARRAY, shadow.normalArray, false);
        // Without normals, N dot L is 0, so lights give only their ambient and emissive terms.
        glNormal3f(0, 0, 0);
    }

    if (layout.diffuse >= 0)
    {
        // D3DCOLOR sits in memory as B, G, R, A.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride),
                       BufferOffset(vertices.offset + layout.diffuse));
        SetClientArray(GL_COLOR_ARRAY, shadow.colorArray, true);
    }
    else
    {
        SetClientArray(GL_COLOR_ARRAY, shadow.colorArray, false);
        // Without a vertex colour, the constant colour is opaque white.
        glColor4f(1, 1, 1, 1);
    }
}

void GlDevice::ReadPixels(std::vector<uint32_t>& pixels, int& outWidth, int& outHeight,
                          bool fromWindow)
{
    FlushBatch();
    MakeCurrent();
    outWidth = static_cast<int>(width);
    outHeight = static_cast<int>(height);
    if (fromWindow)
        SDL_GL_GetDrawableSize(window, &outWidth, &outHeight);
    const size_t rowLength = static_cast<size_t>(outWidth);
    std::vector<uint32_t> rows(rowLength * static_cast<size_t>(outHeight));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromWindow ? 0 : framebuffer);
    glReadPixels(0, 0, outWidth, outHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // The read binding goes back to the back buffer, or to 0 when there is none.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    pixels.resize(rows.size());
    // GL returns rows bottom up, so they are copied in reverse to put row 0 at the top.
    for (int y = 0; y < outHeight; ++y)
        memcpy(&pixels[static_cast<size_t>(y) * rowLength],
               &rows[static_cast<size_t>(outHeight - 1 - y) * rowLength],
               rowLength * sizeof(uint32_t));
}

TestFrame TestReadFrame(IDirect3DDevice9* device)
{
    TestFrame frame;
    // device must be a GlDevice, since it is cast without a check; null returns an empty frame.
    // This reads the back buffer.
    if (device)
        static_cast<GlDevice*>(device)->ReadPixels(frame.pixels, frame.width, frame.height);
    return frame;
}

TestFrame TestReadWindow(IDirect3DDevice9* device)
{
    TestFrame frame;
    // Like TestReadFrame, but reads what the window's drawable shows.
    if (device)
        static_cast<GlDevice*>(device)->ReadPixels(frame.pixels, frame.width, frame.height, true);
    return frame;
}
