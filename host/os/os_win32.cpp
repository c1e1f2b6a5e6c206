// The system operations on Windows: wide-character paths, replacing renames
// written through to the disk, FlushFileBuffers, the per-user folders of the
// shell, and CreateProcessW with each argument quoted as the C runtime
// reads it back.

#include "os/os.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace plumeta::os {
namespace {

// Two passes: the first call measures the UTF-16 length, the second fills the string. Empty input
// returns early because a zero length makes the call fail.
std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

// The same measure-then-fill as wide(), from UTF-16 back to UTF-8.
std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

// Paths shown to the core use "/" throughout.
std::string forward_slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// A path for the wide-character calls: backslashes, and the "\\?\" prefix
// on a long absolute path so that it is not cut at MAX_PATH.
std::wstring system_path(const std::string& path) {
  // Example: "C:/a/b" becomes L"C:\a\b".
  std::wstring out = wide(path);
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  // Only drive-letter paths of at least 240 characters get the prefix; relative and "//server"
  // paths pass unchanged. The prefix stops the system from rewriting "/" and "..", which is why
  // the slashes are converted first.
  if (out.size() >= 240 && out.size() > 2 && out[1] == L':' && out[2] == L'\\') out = L"\\\\?\\" + out;
  return out;
}

// The errno value of a Windows error code.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    default:
      return EIO;
  }
}

// Must run right after the failing call, before any other call overwrites GetLastError.
int fail_with_last_error() {
  errno = errno_of(GetLastError());
  return -1;
}

// A path that was not found because one of the folders on its way is a
// file fails as on POSIX: "not a directory".
int fail_for(const std::string& path) {
  // The error is read first, since the GetFileAttributesW calls overwrite it. Parent prefixes are
  // then tried from the longest down, skipping missing ones; the first existing one decides.
  // Example: "C:/f.txt/x" with f.txt a file: "C:/f.txt" exists and is not a folder, so ENOTDIR.
  const DWORD code = GetLastError();
  errno = errno_of(code);
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND || code == ERROR_DIRECTORY) {
    for (std::size_t at = path.find_last_of(kSeparators); at != std::string::npos && at > 0;
         at = path.find_last_of(kSeparators, at - 1)) {
      const DWORD attributes = GetFileAttributesW(system_path(path.substr(0, at)).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) continue;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) errno = ENOTDIR;
      break;
    }
  }
  return -1;
}

// The HANDLE is stored in the integer File; INVALID_HANDLE_VALUE has the same value as kNoFile.
HANDLE handle_of(File file) { return reinterpret_cast<HANDLE>(file); }

std::int64_t unix_nanos(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  // 100-nanosecond ticks since 1601-01-01.
  constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
  // Example: a FILETIME of exactly kTicksTo1970 ticks gives 0 and one tick more gives 100 ns;
  // times before 1970 come out negative.
  return (static_cast<std::int64_t>(ticks.QuadPart) - kTicksTo1970) * 100;
}

// Every reparse point counts as a link, junctions included; it is tested before the folder bit
// because a folder link carries both.
Kind kind_of(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::kFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::kOther;
  return Kind::kFile;
}

std::optional<std::string> env_folder(const wchar_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  value.resize(length);
  std::string out = forward_slashes(narrow(value));
  while (out.size() > 3 && out.back() == '/') out.pop_back();
  return out;
}

// One argument as the C runtime's command-line reader gives it back:
// quoted when it holds spaces, tabs or quotes (or is empty), with
// backslashes doubled only where they precede a quote.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  // Example: `x\y` passes unquoted; `a b\` becomes `"a b\\"` because the closing quote follows the
  // backslash; an empty argument becomes `""`, which the reader keeps as an empty argument.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  // Each pass takes a run of backslashes and then one character; the loop ends only at the end of
  // the argument.
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // Backslashes before a quote are doubled and one more escapes the quote itself, so `\"`
      // becomes `\\\"`.
      line.append(backslashes * 2 + 1, L'\\');
      line += L'"';
    } else {
      // Backslashes not before a quote are read literally, so they are copied unchanged.
      line.append(backslashes, L'\\');
      line += *it;
    }
  }
  line += L'"';
}

// The English texts of the C library on Linux, so that a message reads the
// same on every system.
const char* message_of(int code) {
  // A code without an entry gets "Unknown error N" from error_text.
  switch (code) {
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case EINTR: return "Interrupted system call";
    case EIO: return "Input/output error";
    case EBADF: return "Bad file descriptor";
    case ENOMEM: return "Cannot allocate memory";
    case EACCES: return "Permission denied";
    case EEXIST: return "File exists";
    case EXDEV: return "Invalid cross-device link";
    case ENOTDIR: return "Not a directory";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case EMFILE: return "Too many open files";
    case ENOSPC: return "No space left on device";
    case EROFS: return "Read-only file system";
    case EPIPE: return "Broken pipe";
    case ENAMETOOLONG: return "File name too long";
    case ENOTEMPTY: return "Directory not empty";
    case ELOOP: return "Too many levels of symbolic links";
    case EWOULDBLOCK: return "Resource temporarily unavailable";
    default: return nullptr;
  }
}

}  // namespace

// "C:/" or "C:\" and anything starting with two separators are absolute; "C:a" and "/a" are not.
bool is_absolute(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2])) return true;
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::optional<std::string> real_path(const std::string& path) {
  // All sharing modes let the file open while others hold it; FILE_FLAG_BACKUP_SEMANTICS admits a
  // folder, and without the reparse-point flag a link is opened at its target.
  HANDLE handle = CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_with_last_error();
    return std::nullopt;
  }
  std::wstring buffer(1024, L'\0');
  // A buffer that is too small makes the call answer a size larger than the buffer, so one retry
  // with that size follows.
  DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  CloseHandle(handle);
  // Any failure of the final-path lookup is reported as ENOENT.
  if (length == 0 || length >= buffer.size()) {
    errno = ENOENT;
    return std::nullopt;
  }
  buffer.resize(length);
  // The answer carries the "\\?\" prefix: "\\?\UNC\srv\share" becomes "\\srv\share" and "\\?\C:\a"
  // becomes "C:\a" before the slashes turn forward.
  if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    buffer = L"\\\\" + buffer.substr(8);
  } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
    buffer = buffer.substr(4);
  }
  return forward_slashes(narrow(buffer));
}

// The same "{message} (os error N)" form as on POSIX, with texts from message_of.
std::string error_text(int code) {
  const char* message = message_of(code);
  std::string text = message != nullptr ? message : "Unknown error " + std::to_string(code);
  return text + " (os error " + std::to_string(code) + ")";
}

// The permission bits are unused. Every mode shares read, write and delete, so other processes may
// rename or remove the file while it is open; CREATE_ALWAYS serves kCreateTruncate.
File open(const std::string& path, Open how, unsigned) {
  DWORD access = GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD disposition = CREATE_ALWAYS;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  switch (how) {
    case Open::kRead:
      access = GENERIC_READ;
      disposition = OPEN_EXISTING;
      // A folder opens too, so that reading one fails as "is a directory".
      flags = FILE_FLAG_BACKUP_SEMANTICS;
      break;
    case Open::kCreateTruncate: break;
    // CREATE_NEW fails with ERROR_FILE_EXISTS, mapped to EEXIST, when anything is at the path.
    case Open::kCreateExclusive: disposition = CREATE_NEW; break;
    case Open::kFolder:
      // FlushFileBuffers needs write access, so the folder is opened for writing too.
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_EXISTING;
      flags = FILE_FLAG_BACKUP_SEMANTICS;
      break;
  }
  HANDLE handle = CreateFileW(system_path(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_for(path);
    return kNoFile;
  }
  return reinterpret_cast<File>(handle);
}

// Requests are capped at 0x7ffff000 bytes so the size fits a DWORD; callers see a short read. A
// broken pipe means the writer closed its end and is answered as end of file.
std::ptrdiff_t read(File file, void* data, std::size_t size) {
  DWORD got = 0;
  const DWORD want = size > 0x7ffff000 ? 0x7ffff000 : static_cast<DWORD>(size);
  if (!ReadFile(handle_of(file), data, want, &got, nullptr)) {
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return fail_with_last_error();
  }
  return static_cast<std::ptrdiff_t>(got);
}

// The same cap as read(); a partial write answers the bytes put.
std::ptrdiff_t write(File file, const void* data, std::size_t size) {
  DWORD put = 0;
  const DWORD want = size > 0x7ffff000 ? 0x7ffff000 : static_cast<DWORD>(size);
  if (!WriteFile(handle_of(file), data, want, &put, nullptr)) return fail_with_last_error();
  return static_cast<std::ptrdiff_t>(put);
}

int flush(File file) {
  if (FlushFileBuffers(handle_of(file))) return 0;
  const DWORD code = GetLastError();
  // A folder (or a file system) that cannot be flushed.
  if (code == ERROR_INVALID_FUNCTION || code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_HANDLE) {
    errno = EINVAL;
    return -1;
  }
  // Any other failure maps through errno_of.
  errno = errno_of(code);
  return -1;
}

int close(File file) { return CloseHandle(handle_of(file)) ? 0 : fail_with_last_error(); }

// MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk. fail_for runs first,
// while GetLastError still holds the move's error; EISDIR then replaces it when a file meets a
// folder.
int replace(const std::string& from, const std::string& to) {
  if (MoveFileExW(system_path(from).c_str(), system_path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  fail_for(to);
  // A file is never renamed over a folder: say so, as POSIX does.
  const DWORD target = GetFileAttributesW(system_path(to).c_str());
  const DWORD source = GetFileAttributesW(system_path(from).c_str());
  if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) && source != INVALID_FILE_ATTRIBUTES &&
      !(source & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
  }
  return -1;
}

// MOVEFILE_COPY_ALLOWED lets the system copy and delete across volumes, matching the copy fallback
// on POSIX.
int move(const std::string& from, const std::string& to) {
  if (MoveFileExW(system_path(from).c_str(), system_path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH | MOVEFILE_COPY_ALLOWED)) {
    return 0;
  }
  return fail_with_last_error();
}

// fail_for turns a missing parent that is really a file into ENOTDIR.
int remove_file(const std::string& path) { return DeleteFileW(system_path(path).c_str()) ? 0 : fail_for(path); }

int rename_new(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target fails the move.
  if (MoveFileExW(system_path(from).c_str(), system_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  // The target path is the one examined for ENOTDIR.
  return fail_for(to);
}

int copy_file_new(const std::string& from, const std::string& to) {
  // bFailIfExists: never over an existing file.
  if (CopyFileW(system_path(from).c_str(), system_path(to).c_str(), TRUE)) return 0;
  return fail_for(to);
}

// Without follow, a reparse point is described by its own attributes, size and time; with follow,
// the target is opened and described through info(File).
int info(const std::string& path, Info& out, bool follow) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data)) return fail_for(path);
  // Reset so mode, owner and group are 0 as the header states, whichever branch fills the rest.
  out = Info{};
  out.kind = kind_of(data.dwFileAttributes);
  if (follow && out.kind == Kind::kLink) {
    // The file behind the link.
    HANDLE handle = CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
    const int result = info(reinterpret_cast<File>(handle), out);
    CloseHandle(handle);
    return result;
  }
  out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  out.modified_ns = unix_nanos(data.ftLastWriteTime);
  return 0;
}

// Pipes and consoles answer kOther with success. On a disk file a reparse attribute is turned into
// folder or file by the folder bit, so a handle never reports kLink.
int info(File file, Info& out) {
  BY_HANDLE_FILE_INFORMATION data{};
  out = Info{};
  if (!GetFileInformationByHandle(handle_of(file), &data)) {
    // Pipes and consoles have no file information.
    if (GetFileType(handle_of(file)) != FILE_TYPE_DISK) {
      out.kind = Kind::kOther;
      return 0;
    }
    return fail_with_last_error();
  }
  out.kind = GetFileType(handle_of(file)) == FILE_TYPE_DISK ? kind_of(data.dwFileAttributes) : Kind::kOther;
  if (out.kind == Kind::kLink) out.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kFile;
  out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  out.modified_ns = unix_nanos(data.ftLastWriteTime);
  return 0;
}

// The core follows no links on Windows, so every path is answered as not a link.
int read_link(const std::string&, std::string&) {
  errno = EINVAL;
  return -1;
}

// Only the read-only attribute decides; a missing file fails through errno_of.
int check_writable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail_with_last_error();
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

// Permission bits, owners and user ids have no counterpart here; these succeed without doing
// anything.
int copy_access(File, const Info&) { return 0; }
int set_mode(const std::string&, unsigned) { return 0; }
std::uint32_t user_id() { return 0; }

// The mode is unused; the folder gets the default access inherited from its parent.
int make_folder(const std::string& path, unsigned) {
  return CreateDirectoryW(system_path(path).c_str(), nullptr) ? 0 : fail_for(path);
}

int remove_folder(const std::string& path) {
  return RemoveDirectoryW(system_path(path).c_str()) ? 0 : fail_with_last_error();
}

// Up to 100 six-character names are tried; a name already in use leads to the next try, any other
// failure stops at once, and 100 collisions answer EEXIST.
std::optional<std::string> make_temp_folder(const std::string& parent, std::string_view prefix) {
  std::string base = parent;
  if (base.empty() || !is_separator(base.back())) base += '/';
  base += prefix;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded from the tick count and the process id, so two processes starting together usually draw
  // different names; each linear congruential step yields one of the 36 characters from its upper
  // bits.
  ULONGLONG seed = GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 20);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      path += kLetters[(seed >> 33) % 36];
    }
    if (CreateDirectoryW(system_path(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      fail_with_last_error();
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

// Depth first: the children go before the folder itself, and every failure is ignored.
void remove_tree(const std::string& path) {
  std::vector<Entry> entries;
  if (list_folder(path, entries) == 0) {
    for (const Entry& entry : entries) {
      const std::string child = path + "/" + entry.name;
      Info child_info;
      // With follow false a link is seen as kLink and never descended into.
      if (info(child, child_info, /*follow=*/false) != 0) continue;
      if (child_info.kind == Kind::kFolder) {
        remove_tree(child);
      } else if (child_info.kind == Kind::kLink) {
        // A link to a folder is removed as a folder, never followed.
        if (RemoveDirectoryW(system_path(child).c_str()) == 0) DeleteFileW(system_path(child).c_str());
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(system_path(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(system_path(child).c_str());
      }
    }
  }
  RemoveDirectoryW(system_path(path).c_str());
}

// With no_follow a reparse point at the path fails with ELOOP before any listing, as O_NOFOLLOW
// does on POSIX.
int list_folder(const std::string& path, std::vector<Entry>& out, bool no_follow) {
  out.clear();
  if (no_follow) {
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail_for(path);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      errno = ELOOP;
      return -1;
    }
  }
  std::wstring pattern = system_path(path);
  if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return 0;  // an empty folder
    if (code == ERROR_DIRECTORY) {
      errno = ENOTDIR;
      return -1;
    }
    return fail_for(path + "/*");  // a file in place of the folder is "not a directory"
  }
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    // The kind comes from the find data, so every entry has one; a reparse point reports kLink.
    out.push_back(Entry{narrow(name), kind_of(data.dwFileAttributes)});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return 0;
}

// CREATE_NEW fails when the file exists, as O_EXCL does on POSIX; the lock ends when the handle is
// closed.
File lock(const std::string& path, bool create) {
  HANDLE handle = CreateFileW(system_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail_for(path);
    return kNoFile;
  }
  OVERLAPPED whole{};
  // A zeroed OVERLAPPED starts the range at offset 0 and the length is the largest possible, so
  // the lock covers the file whatever its size; LOCKFILE_FAIL_IMMEDIATELY fails at once instead of
  // waiting.
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    // Both codes mean another holder and are reported as EWOULDBLOCK, as flock does.
    errno = code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : errno_of(code);
    return kNoFile;
  }
  return reinterpret_cast<File>(handle);
}

std::optional<std::string> home_folder() { return env_folder(L"USERPROFILE"); }
std::optional<std::string> config_folder() { return env_folder(L"APPDATA"); }
std::optional<std::string> state_folder() { return env_folder(L"LOCALAPPDATA"); }

std::string temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  // An answer of 0, or one longer than the buffer, falls back to the fixed folder.
  if (length == 0 || length > MAX_PATH + 1) return "C:/Windows/Temp";
  std::string out = forward_slashes(narrow(std::wstring_view(buffer, length)));
  while (out.size() > 3 && out.back() == '/') out.pop_back();
  return out;
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

// Failing to open with ERROR_ACCESS_DENIED means the process exists but belongs to another user;
// any other failure counts as not running. A zero wait tells whether the process has already
// ended.
bool process_running(long pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Each folder is tried first with the bare name, then with each PATHEXT extension in order, and
// the first existing non-folder wins. Example: "tool" in "C:/bin" tries "C:/bin/tool", then
// "C:/bin/tool.COM", "C:/bin/tool.EXE" and so on.
std::optional<std::string> find_program(std::string_view name) {
  const auto path = env_folder(L"PATH");
  if (!path) return std::nullopt;
  std::vector<std::string> extensions{""};
  const std::string pathext = env_folder(L"PATHEXT").value_or(".COM;.EXE;.BAT;.CMD");
  // Splits at ';' and skips empty pieces; start may reach size so a last piece without a trailing
  // ';' is kept. Example: ".COM;;.EXE" gives ".COM" and ".EXE".
  for (std::size_t start = 0; start <= pathext.size();) {
    const std::size_t end = std::min(pathext.find(';', start), pathext.size());
    if (end > start) extensions.push_back(pathext.substr(start, end - start));
    start = end + 1;
  }
  std::string_view rest = *path;
  while (true) {
    const auto semicolon = rest.find(';');
    const std::string_view dir = rest.substr(0, semicolon);
    if (!dir.empty()) {
      for (const std::string& extension : extensions) {
        std::string candidate(dir);
        if (!is_separator(candidate.back())) candidate += '/';
        candidate += name;
        candidate += extension;
        const DWORD attributes = GetFileAttributesW(system_path(candidate).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return candidate;
      }
    }
    if (semicolon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(semicolon + 1);
  }
}

std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                               Finished& finished) {
  // The quoted arguments are joined with single spaces; the first becomes the program's own name
  // on its command line.
  std::wstring line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += L' ';
    append_quoted(line, wide(arguments[i]));
  }

  // Handles made with this attribute are inheritable; the read end is then made private so the
  // child never holds it, which would keep the pipe from reporting end of file.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE err_read = nullptr, err_write = nullptr;
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    fail_with_last_error();
    return error_text(errno);
  }
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  // The NUL device gives empty input and discards output; a failed open leaves
  // INVALID_HANDLE_VALUE, checked before closing.
  HANDLE nul_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                              nullptr);
  HANDLE nul_out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul_in;
  startup.hStdOutput = nul_out;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  // program is passed as the application name, so no search is made; TRUE passes the three
  // standard handles, and the error is saved at once before the closes below change it.
  const BOOL started = CreateProcessW(system_path(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  const DWORD start_error = GetLastError();
  // The parent's write end must close for ReadFile to report end of file once the child is done.
  CloseHandle(err_write);
  if (nul_in != INVALID_HANDLE_VALUE) CloseHandle(nul_in);
  if (nul_out != INVALID_HANDLE_VALUE) CloseHandle(nul_out);
  if (!started) {
    CloseHandle(err_read);
    return error_text(errno_of(start_error));
  }
  CloseHandle(process.hThread);

  char buffer[8192];
  DWORD got = 0;
  // The loop ends at end of file or any read failure, ERROR_BROKEN_PIPE included; output goes to
  // NUL, so only one pipe needs draining.
  while (ReadFile(err_read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    finished.error_output.append(buffer, got);
  }
  CloseHandle(err_read);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  // Windows has no separate status for a killed process, so exited is always true here and the
  // code is whatever the process ended with.
  finished.exited = true;
  finished.exit_code = static_cast<int>(code);
  return std::nullopt;
}

}  // namespace plumeta::os
