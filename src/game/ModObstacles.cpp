// The level file reader of the game module: one physics box per line.
#include "game/Mod.h"

#include "core/Log.h"
#include "physics/Physics.h"
#include "physics/PhysicsBox.h"
#include "platform/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Characters a line may hold before its line feed (a carriage return
// included).
constexpr size_t kMaxLineLength = 298;

enum class LineRead
{
    Line,
    TooLong,
    End
};

// Reads one line without its line feed into line (kMaxLineLength + 1 bytes).
// A line longer than that is read up to its line feed and reported as too
// long; its characters are not kept. The last line needs no line feed.
LineRead ReadLine(FILE* file, char* line)
{
    size_t length = 0;
    bool tooLong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return LineRead::End;
    while (c != EOF && c != '\n')
    {
        if (length < kMaxLineLength)
            line[length++] = static_cast<char>(c);
        else
            tooLong = true;
        c = std::fgetc(file);
    }
    line[length] = '\0';
    return tooLong ? LineRead::TooLong : LineRead::Line;
}

// The fields of a line, as the scan splits them.
constexpr const char* kBlanks = " \t\n\v\f\r";
constexpr int kFields = 5;
constexpr size_t kMaxNameLength = 199;

// Why the scan could not read a line whole: it has fewer than five fields, a
// model name longer than the 199 characters kept, or a field that is not a
// number where one should be. Logged with the line's number.
void LogUnreadLine(const char* fileName, int lineNumber, const char* line)
{
    std::string fields[kFields];
    int count = 0;
    for (const char* p = line + std::strspn(line, kBlanks); *p && count < kFields;
         p += std::strspn(p, kBlanks))
    {
        const size_t length = std::strcspn(p, kBlanks);
        fields[count++].assign(p, length);
        p += length;
    }
    if (count < kFields)
    {
        Log::Printf(Log::Instance(), "%s: line %d has fewer than five fields, skipped\n", fileName,
                    lineNumber);
        return;
    }
    if (fields[0].size() > kMaxNameLength)
    {
        Log::Printf(Log::Instance(),
                    "%s: line %d has a model name longer than %d characters, skipped\n", fileName,
                    lineNumber, static_cast<int>(kMaxNameLength));
        return;
    }
    const char* const names[kFields] = {"", "x", "z", "quarter turns",
                                        "flag, 0 standing or 1 falling"};
    for (int i = 1; i < kFields; ++i)
    {
        const char* text = fields[i].c_str();
        char* end = nullptr;
        if (i < kFields - 1)
            static_cast<void>(std::strtof(text, &end));
        else
            static_cast<void>(std::strtol(text, &end, 10));
        if (end != text + fields[i].size())
        {
            Log::Printf(Log::Instance(),
                        "%s: line %d: \"%.40s\" is not a number (the %s), skipped\n", fileName,
                        lineNumber, text, names[i]);
            return;
        }
    }
    Log::Printf(Log::Instance(), "%s: line %d cannot be read, skipped\n", fileName, lineNumber);
}

// Deepest a falling box may start in a box placed before it. Boxes written
// side by side touch, or lie in one another by what the written digits leave:
// crates touching at a 45-degree turn lie 0.006 deep written to two decimals,
// 0.02 to one. A copied line lies as deep as its box is wide, one changed a
// little nearly as deep; such boxes are pushed apart by every contact of
// every pair in every step, and a pile of them costs more to step than the
// time it covers (18 copies of a crate: 124 ms a 0.05 s step).
constexpr float kOverlapSliver = 0.05f;
// Most falling boxes the level places touching one another, one group. The
// world solves each group of touching bodies as one, at a cost that grows
// with the cube of its contacts. Crates placed side by side cost most as they
// land together: 50 ms for the worst step of a group of 16 (4 by 4, 2 by 8 or
// a row), 116 ms for 20, 244 ms for 25, 3.2 s for 49.
constexpr int kMaxTouchingGroup = 16;

// The boxes the reader has placed, and the groups of falling ones that touch.
class PlacedBoxes
{
public:
    // Takes the box of the line unless it falls and lies deeper than
    // kOverlapSliver in a box placed before it, or joins falling boxes that
    // touch into a group of more than kMaxTouchingGroup; then logs why and
    // returns false.
    bool Take(const char* fileName, int lineNumber, PhysicsBox* box);
    int Count() const { return static_cast<int>(entries.size()); }

private:
    struct Entry
    {
        PhysicsBox* box;
        int lineNumber;
        size_t parent;
        int members;
    };
    size_t Group(size_t i)
    {
        while (entries[i].parent != i)
            i = entries[i].parent = entries[entries[i].parent].parent;
        return i;
    }
    std::vector<Entry> entries;
};

bool PlacedBoxes::Take(const char* fileName, int lineNumber, PhysicsBox* box)
{
    std::vector<size_t> touched;
    int members = 1;
    for (size_t i = 0; box->body && i < entries.size(); ++i)
    {
        const float depth = box->Overlap(*entries[i].box);
        if (depth > kOverlapSliver)
        {
            Log::Printf(Log::Instance(),
                        "%s: line %d places a falling box %.2f deep in the box of line %d, "
                        "skipped\n",
                        fileName, lineNumber, double(depth), entries[i].lineNumber);
            return false;
        }
        if (depth < 0.0f || !entries[i].box->body)
            continue;
        const size_t group = Group(i);
        if (std::find(touched.begin(), touched.end(), group) == touched.end())
        {
            touched.push_back(group);
            members += entries[group].members;
        }
    }
    if (members > kMaxTouchingGroup)
    {
        Log::Printf(Log::Instance(),
                    "%s: line %d places a falling box where %d falling boxes would touch in one "
                    "group, more than %d, skipped\n",
                    fileName, lineNumber, members, kMaxTouchingGroup);
        return false;
    }
    const size_t index = entries.size();
    entries.push_back({box, lineNumber, index, members});
    for (size_t group : touched)
        entries[group].parent = index;
    return true;
}
} // namespace

int Mod::LoadObstacles(const char* fileName, SceneNode* parent)
{
    FILE* file = OpenFile(fileName, "rb");
    if (!file)
        return -1;

    PlacedBoxes placed;
    int lineNumber = 0;
    char line[kMaxLineLength + 1];
    for (LineRead read = ReadLine(file, line); read != LineRead::End; read = ReadLine(file, line))
    {
        ++lineNumber;
        if (read == LineRead::TooLong)
        {
            Log::Printf(Log::Instance(), "%s: line %d is longer than %d characters, skipped\n",
                        fileName, lineNumber, static_cast<int>(kMaxLineLength));
            continue;
        }
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\r')
            line[length - 1] = '\0';

        char name[200];
        float x = 0.0f;
        float z = 0.0f;
        float turns = 0.0f;
        int dynamic = 0;
        // A name longer than the field is cut by the scan; its tail must not be
        // read as the numbers.
        int nameEnd = 0;
        if (std::sscanf(line, "%199s%n %f %f %f %d", name, &nameEnd, &x, &z, &turns, &dynamic) !=
                kFields ||
            (line[nameEnd] != '\0' && !std::strchr(kBlanks, line[nameEnd])))
        {
            LogUnreadLine(fileName, lineNumber, line);
            continue;
        }
        if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(turns))
        {
            Log::Printf(Log::Instance(), "%s: line %d holds a number out of range, skipped\n",
                        fileName, lineNumber);
            continue;
        }
        if (!Physics::IsWithinBound(x) || !Physics::IsWithinBound(z))
        {
            Log::Printf(Log::Instance(), "%s: line %d places a box further out than %g, skipped\n",
                        fileName, lineNumber, double(Physics::kWorldBound));
            continue;
        }

        // Whole turns go first: pi times a huge count would overflow, or
        // drown the quarter turns left over in rounding.
        const float quarterTurns = std::fmod(turns, 4.0f);
        const Quaternion rotation =
            Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.1415927f * quarterTurns / 2.0f);
        SmartPtr<PhysicsBox> box = new PhysicsBox();
        box->Load(name, dynamic != 0);
        const float height = box->boxMax.y - box->boxMin.y;
        // A static box stands on the ground plane y = 0; a dynamic one drops
        // onto it from 0.1 above.
        const float y = dynamic != 0 ? height / 2.0f + 0.1f : height / 2.0f;
        box->SetPosition(Vector3(x, y, z));
        box->SetRotation(rotation);
        if (!placed.Take(fileName, lineNumber, box.Get()))
        {
            box->Unload();
            continue;
        }
        parent->AddChild(box.Get());
    }
    std::fclose(file);
    return placed.Count();
}
