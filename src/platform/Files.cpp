/*
 * Maps the program's file names onto this file system. ResolvePath turns backslashes into slashes,
 * returns a path that exists unchanged, and otherwise rebuilds it one component at a time, asking
 * MatchEntry to find a case-insensitive match for each component that is missing. OpenFile and
 * IsRegularFile both go through ResolvePath. CurrentFolder and ProgramFolder double their buffer
 * until the path fits, and give "." on failure.
 */
#include "platform/Files.h"

#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name ignoring case, or name itself.
std::string MatchEntry(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return name;
    std::string found = name;
    while (dirent* entry = readdir(dir))
    {
        // The first match in readdir order wins, so when two entries differ only in case, the one
        // chosen depends on the directory's order.
        if (strcasecmp(entry->d_name, name.c_str()) == 0)
        {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}
} // namespace

std::string ResolvePath(const char* path)
{
    if (!path)
        return std::string();
    std::string converted(path);
    for (char& c : converted)
    {
        if (c == '\\')
            c = '/';
    }
    if (converted.empty() || Exists(converted))
        return converted;

    // Walk the components, matching each one that is not there as written.
    std::string result;
    size_t start = 0;
    if (converted[0] == '/')
    {
        result = "/";
        start = 1;
    }
    // The loop runs while start is at most the size, so the text after the last slash is also
    // handled. For example, "Data\Tex\a.PNG" becomes "Data/Tex/a.PNG"; if "Data" is missing, "."
    // is scanned and "data/" is kept.
    while (start <= converted.size())
    {
        size_t end = converted.find('/', start);
        if (end == std::string::npos)
            end = converted.size();
        std::string part = converted.substr(start, end - start);
        if (!part.empty() && part != ".")
        {
            std::string candidate = result + part;
            if (part != ".." && !Exists(candidate))
            {
                std::string folder = result.empty() ? std::string(".") : result;
                candidate = result + MatchEntry(folder, part);
            }
            result = candidate;
            if (end < converted.size())
                result += '/';
        }
        start = end + 1;
    }
    return result;
}

FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    return fopen(ResolvePath(path).c_str(), mode);
}

bool IsRegularFile(const char* path)
{
    if (!path)
        return false;
    struct stat info;
    return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CurrentFolder()
{
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size()))
    {
        // Only ERANGE means the buffer was too short. Other errors, or a buffer past 1 MiB, give
        // up.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string ProgramFolder()
{
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0 || buffer.size() > (1u << 20))
            return ".";
        // readlink truncates silently and adds no terminator, so a length that fills the buffer is
        // retried with a larger one.
        if (static_cast<size_t>(length) < buffer.size())
        {
            const std::string program(buffer.data(), static_cast<size_t>(length));
            const size_t slash = program.rfind('/');
            // A program at "/prog" has its slash at 0 and yields "/".
            return slash == std::string::npos ? "." : program.substr(0, slash == 0 ? 1 : slash);
        }
        buffer.resize(buffer.size() * 2);
    }
}
