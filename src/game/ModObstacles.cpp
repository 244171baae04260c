// The level file reader of the game module: one physics box per line.
#include "game/Mod.h"

#include "core/Log.h"
#include "physics/Physics.h"
#include "physics/PhysicsBox.h"
#include "platform/Files.h"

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

// The fields of a line: blanks part them.
constexpr const char* kBlanks = " \t\n\v\f\r";
constexpr int kFields = 5;
constexpr size_t kMaxNameLength = 199;

// One obstacle as its line writes it.
struct Obstacle
{
    std::string name;
    float x = 0.0f;
    float z = 0.0f;
    float turns = 0.0f;
    // Any flag but 0 makes the box fall.
    bool dynamic = false;
};

// Reads the line's first five fields into the obstacle; fields after them are
// not read. On a line it cannot read whole, logs why with the line's number:
// fewer than five fields, a model name longer than 199 characters, or a field
// that is not a number where one should be (a flag need only begin with one).
bool ReadObstacle(const char* fileName, int lineNumber, const char* line, Obstacle& obstacle)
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
        return false;
    }
    if (fields[0].size() > kMaxNameLength)
    {
        Log::Printf(Log::Instance(),
                    "%s: line %d has a model name longer than %d characters, skipped\n", fileName,
                    lineNumber, static_cast<int>(kMaxNameLength));
        return false;
    }
    obstacle.name = fields[0];
    float* const numbers[] = {&obstacle.x, &obstacle.z, &obstacle.turns};
    const char* const names[kFields] = {"", "x", "z", "quarter turns",
                                        "flag, 0 standing or 1 falling"};
    for (int i = 1; i < kFields; ++i)
    {
        const char* text = fields[i].c_str();
        char* end = nullptr;
        bool read = false;
        if (i < kFields - 1)
        {
            *numbers[i - 1] = std::strtof(text, &end);
            read = end == text + fields[i].size();
        }
        else
        {
            obstacle.dynamic = std::strtol(text, &end, 10) != 0;
            read = end != text;
        }
        if (!read)
        {
            Log::Printf(Log::Instance(),
                        "%s: line %d: \"%.40s\" is not a number (the %s), skipped\n", fileName,
                        lineNumber, text, names[i]);
            return false;
        }
    }
    return true;
}

// Whether two lines' quarter turns turn a box alike: whole turns dropped.
bool SameTurn(float a, float b)
{
    auto quarterTurns = [](float turns)
    {
        const float left = std::fmod(turns, 4.0f);
        return left < 0.0f ? std::fmod(left + 4.0f, 4.0f) : left;
    };
    return quarterTurns(a) == quarterTurns(b);
}

// Farthest apart in x and in z two lines of one model and turn may place it
// and still be one line copied.
constexpr float kCopyDistance = 0.05f;
// Deepest a falling box may start in a box placed before it. Boxes written
// side by side touch, or lie in one another by what the written digits leave:
// crates touching at a 45-degree turn lie 0.006 deep written to two decimals,
// 0.02 to one. A line changed a little from a copy lies nearly as deep as its
// box is wide; such boxes are pushed apart by every contact of every pair in
// every step.
constexpr float kOverlapSliver = 0.05f;

// The boxes the reader has placed, with their lines.
class PlacedBoxes
{
public:
    // The line of a placed box that the obstacle repeats (the same model and
    // turns, x and z within kCopyDistance), or 0.
    int CopiedLine(const Obstacle& obstacle) const;
    // Takes the box of the line unless it falls and lies deeper than
    // kOverlapSliver in a box placed before it; then logs why and returns
    // false.
    bool Take(const char* fileName, int lineNumber, const Obstacle& obstacle, PhysicsBox* box);
    int Count() const { return static_cast<int>(entries.size()); }

private:
    struct Entry
    {
        Obstacle obstacle;
        PhysicsBox* box;
        int lineNumber;
    };
    std::vector<Entry> entries;
};

int PlacedBoxes::CopiedLine(const Obstacle& obstacle) const
{
    for (const Entry& entry : entries)
    {
        const Obstacle& placed = entry.obstacle;
        if (placed.name == obstacle.name && SameTurn(placed.turns, obstacle.turns) &&
            std::fabs(placed.x - obstacle.x) <= kCopyDistance &&
            std::fabs(placed.z - obstacle.z) <= kCopyDistance)
            return entry.lineNumber;
    }
    return 0;
}

bool PlacedBoxes::Take(const char* fileName, int lineNumber, const Obstacle& obstacle,
                       PhysicsBox* box)
{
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
    }
    entries.push_back({obstacle, box, lineNumber});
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
        Obstacle obstacle;
        if (!ReadObstacle(fileName, lineNumber, line, obstacle))
            continue;
        if (!std::isfinite(obstacle.x) || !std::isfinite(obstacle.z) ||
            !std::isfinite(obstacle.turns))
        {
            Log::Printf(Log::Instance(), "%s: line %d holds a number out of range, skipped\n",
                        fileName, lineNumber);
            continue;
        }
        if (!Physics::IsWithinBound(obstacle.x) || !Physics::IsWithinBound(obstacle.z))
        {
            Log::Printf(Log::Instance(), "%s: line %d places a box further out than %g, skipped\n",
                        fileName, lineNumber, double(Physics::kWorldBound));
            continue;
        }
        // A copied line would stand a second box in the first: falling, the
        // two are pushed apart in every step; standing, each adds the
        // contacts of the first to whatever touches it.
        if (const int copied = placed.CopiedLine(obstacle))
        {
            Log::Printf(Log::Instance(), "%s: line %d repeats line %d, skipped\n", fileName,
                        lineNumber, copied);
            continue;
        }

        // Whole turns go first: pi times a huge count would overflow, or
        // drown the quarter turns left over in rounding.
        const float quarterTurns = std::fmod(obstacle.turns, 4.0f);
        const Quaternion rotation =
            Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.1415927f * quarterTurns / 2.0f);
        SmartPtr<PhysicsBox> box = new PhysicsBox();
        box->Load(obstacle.name.c_str(), obstacle.dynamic);
        const float height = box->boxMax.y - box->boxMin.y;
        // A static box stands on the ground plane y = 0; a dynamic one drops
        // onto it from 0.1 above.
        const float y = obstacle.dynamic ? height / 2.0f + 0.1f : height / 2.0f;
        box->SetPosition(Vector3(obstacle.x, y, obstacle.z));
        box->SetRotation(rotation);
        if (!placed.Take(fileName, lineNumber, obstacle, box.Get()))
        {
            box->Unload();
            continue;
        }
        parent->AddChild(box.Get());
    }
    std::fclose(file);
    return placed.Count();
}
