#include "pc/dos/host_file.h"

#include <windows.h>

namespace pc::dos_files {
namespace {

HANDLE handle_of(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

Error error_from_windows(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return file_not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return path_not_found;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return file_exists;
    case ERROR_TOO_MANY_OPEN_FILES: return too_many_open_files;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return sharing_violation;
    default: return access_denied;
    }
}

// The words the sysop reads for the common reasons, as on Linux; the
// system's own text for the rest.
std::string reason_of(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "in use by another program";
    default: break;
    }
    char text[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

HostOpen failed(Error error, const std::string& reason)
{
    HostOpen result;
    result.error = error;
    result.reason = reason;
    return result;
}

}  // namespace

HostOpen open_host_file(const std::string& path, const HostOpenRequest& request)
{
    DWORD access = 0;
    if (request.access & read_access) access |= GENERIC_READ;
    if (request.access & write_access) access |= GENERIC_WRITE;
    DWORD sharing = 0;
    if (!(request.denied & read_access)) sharing |= FILE_SHARE_READ;
    if (!(request.denied & write_access)) sharing |= FILE_SHARE_WRITE;
    DWORD disposition = !request.create ? OPEN_EXISTING : request.exclusive ? CREATE_NEW : OPEN_ALWAYS;
    HANDLE file = CreateFileA(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A folder opens only with backup semantics: what DOS says of it.
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return failed(access_denied, "Is a directory");
        return failed(error_from_windows(error), reason_of(error));
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return failed(file_not_found, "not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    HostOpen result;
    result.file = reinterpret_cast<intptr_t>(file);
    result.id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return result;
}

bool lock_host_file(intptr_t, bool) { return true; }

void close_host_file(intptr_t file) { CloseHandle(handle_of(file)); }

std::string truncate_host_file(intptr_t file)
{
    LARGE_INTEGER start{};
    if (SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN) && SetEndOfFile(handle_of(file))) return "";
    return reason_of(GetLastError());
}

int64_t read_host_file(intptr_t file, void* buffer, uint16_t count)
{
    DWORD got = 0;
    return ReadFile(handle_of(file), buffer, count, &got, nullptr) ? static_cast<int64_t>(got) : -1;
}

int64_t write_host_file(intptr_t file, const void* bytes, uint16_t count)
{
    DWORD put = 0;
    return WriteFile(handle_of(file), bytes, count, &put, nullptr) ? static_cast<int64_t>(put) : -1;
}

int64_t seek_host_file(intptr_t file, uint8_t origin, int32_t offset)
{
    static constexpr DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(handle_of(file), distance, &position, methods[origin])) return -1;
    return position.QuadPart;
}

bool end_host_file_here(intptr_t file) { return SetEndOfFile(handle_of(file)) != 0; }

}  // namespace pc::dos_files
