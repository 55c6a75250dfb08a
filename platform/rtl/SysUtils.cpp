#include "platform/rtl/SysUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Exception::Exception(AnsiString message) : FMessage(std::move(message)), FUtf8(SjisToUtf8(FMessage)) {}

void Exception::SetMessage(AnsiString message) {
  FMessage = std::move(message);
  FUtf8 = SjisToUtf8(FMessage);
}

// ---- Format

namespace {

[[noreturn]] void FormatError(const AnsiString& format) {
  throw EConvertError(FormatV("書式 '%s' が無効か、または引数と互換性がありません"_sj, std::array<FormatArg, 1>{format}));
}

void Pad(AnsiString& out, std::string_view text, bool left, int width) {
  int fill = width - static_cast<int>(text.size());
  if (!left && fill > 0) out.append(static_cast<size_t>(fill), ' ');
  out.append(text);
  if (left && fill > 0) out.append(static_cast<size_t>(fill), ' ');
}

}  // namespace

AnsiString FormatV(const AnsiString& format, std::span<const FormatArg> args) {
  AnsiString out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= format.size()) FormatError(format);
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    bool left = false;
    int width = 0, precision = -1;
    if (format[i] == '-') {
      left = true;
      ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
    if (i < format.size() && format[i] == '.') {
      precision = 0;
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        precision = precision * 10 + (format[i++] - '0');
    }
    if (i >= format.size() || next >= args.size()) FormatError(format);
    const FormatArg& a = args[next++];
    char type = format[i];
    char buf[64];
    switch (type) {
      case 'd':
      case 'u':
      case 'x':
      case 'X': {
        if (!a.IsInt) FormatError(format);
        long long v = a.Int;
        bool neg = type == 'd' && v < 0;
        unsigned long long mag = type == 'd' ? (neg ? 0ULL - static_cast<unsigned long long>(v) : v)
                                             : static_cast<unsigned long long>(v) & 0xFFFFFFFFULL;
        if (type != 'd' && v > 0xFFFFFFFFLL) mag = static_cast<unsigned long long>(v);
        std::snprintf(buf, sizeof buf, type == 'x' ? "%llx" : type == 'X' ? "%llX" : "%llu", mag);
        std::string digits = buf;
        if (precision > static_cast<int>(digits.size()))
          digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        if (neg) digits.insert(0, 1, '-');
        Pad(out, digits, left, width);
        break;
      }
      case 's': {
        if (a.IsInt) FormatError(format);
        std::string_view s = a.Text;
        if (precision >= 0 && static_cast<size_t>(precision) < s.size()) s = s.substr(0, static_cast<size_t>(precision));
        Pad(out, s, left, width);
        break;
      }
      default:
        FormatError(format);
    }
  }
  return out;
}

// ---- integers

bool TryStrToInt(const AnsiString& s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size()) return false;
  unsigned long long mag = 0;
  if (s[i] == '$') {
    if (++i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      mag = mag * 16 + static_cast<unsigned>(d);
      if (mag > 0xFFFFFFFFULL) return false;
    }
    // Hexadecimal text covers the 32 bits; "$FFFFFFFF" is -1 as on the platform.
    int v = static_cast<int>(static_cast<uint32_t>(mag));
    value = neg ? static_cast<int>(0U - static_cast<uint32_t>(v)) : v;
    return true;
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return false;
    mag = mag * 10 + static_cast<unsigned>(c - '0');
    if (mag > 2147483648ULL) return false;
  }
  if (!neg && mag > 2147483647ULL) return false;
  value = neg ? static_cast<int>(-static_cast<long long>(mag)) : static_cast<int>(mag);
  return true;
}

int StrToInt(const AnsiString& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' は整数ではありません"_sj, s));
  return v;
}

int StrToIntDef(const AnsiString& s, int defaultValue) {
  int v;
  return TryStrToInt(s, v) ? v : defaultValue;
}

AnsiString IntToStr(long long value) { return std::to_string(value); }

// ---- comparison

namespace {
QCollator& UserCollator() {
  thread_local QCollator collator(QLocale::system());
  return collator;
}
}  // namespace

int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  if (a == b) return 0;
  QString fa = SjisToQString(a).toCaseFolded();
  QString fb = SjisToQString(b).toCaseFolded();
  if (fa == fb) return 0;
  int c = UserCollator().compare(fa, fb);
  if (c != 0) return c < 0 ? -1 : 1;
  return fa < fb ? -1 : 1;
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
  if (a == b) return true;
  // Single-byte ASCII texts fold as ASCII letters do; nothing else folds to them.
  auto ascii = [](const AnsiString& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) return SameText(a, b);
  return SjisToQString(a).toCaseFolded() == SjisToQString(b).toCaseFolded();
}

struct AnsiTextSortKey::Collated {
  QCollatorSortKey key;
};

AnsiTextSortKey::AnsiTextSortKey(const AnsiString& Text)
    : FText(Text), FCollated(std::make_unique<Collated>(Collated{UserCollator().sortKey(SjisToQString(Text).toCaseFolded())})) {}

AnsiTextSortKey::~AnsiTextSortKey() = default;
AnsiTextSortKey::AnsiTextSortKey(AnsiTextSortKey&&) noexcept = default;
AnsiTextSortKey& AnsiTextSortKey::operator=(AnsiTextSortKey&&) noexcept = default;

int AnsiTextSortKey::Compare(const AnsiTextSortKey& Other) const {
  int c = FCollated->key.compare(Other.FCollated->key);
  if (c != 0) return c < 0 ? -1 : 1;
  if (FText == Other.FText) return 0;
  // The collator sees no difference: the folded texts decide, as in AnsiCompareText (rare, so
  // they are not kept).
  QString fa = SjisToQString(FText).toCaseFolded();
  QString fb = SjisToQString(Other.FText).toCaseFolded();
  if (fa == fb) return 0;
  return fa < fb ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (IsSjisLeadByte(x)) {
      // Equal lead bytes keep both texts at the same character; the second byte never folds.
      if (x != y || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
      ++i;
      continue;
    }
    if (x >= 'a' && x <= 'z') x -= 0x20;
    if (y >= 'a' && y <= 'z') y -= 0x20;
    if (x != y) return false;
  }
  return true;
}

// ---- files and paths

std::string ToSystemPath(const AnsiString& path) { return SjisToUtf8(path); }

AnsiString FromSystemPath(std::string_view path) {
  return QStringToSjisLossy(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

bool FileExists(const AnsiString& path) {
  struct stat st;
  return !path.empty() && ::stat(ToSystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& path) {
  struct stat st;
  return !path.empty() && ::stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

AnsiString ExtractFilePath(const AnsiString& path) {
  size_t p = path.rfind('/');
  return p == AnsiString::npos ? AnsiString() : path.substr(0, p + 1);
}

AnsiString ExtractFileName(const AnsiString& path) {
  size_t p = path.rfind('/');
  return p == AnsiString::npos ? path : path.substr(p + 1);
}

namespace {
AnsiString& ProgramFileOverride() {
  static AnsiString name;
  return name;
}
}  // namespace

void SetProgramFileNameForTesting(const AnsiString& path) { ProgramFileOverride() = path; }

AnsiString ProgramFileName() {
  if (!ProgramFileOverride().empty()) return ProgramFileOverride();
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return AnsiString();
  return FromSystemPath(std::string_view(buf, static_cast<size_t>(n)));
}

AnsiString ProgramFolder() { return ExtractFilePath(ProgramFileName()); }

AnsiString WindowsDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string dir;
  if (xdg && *xdg == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home && *home ? home : "") + "/.config";
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return FromSystemPath(dir);
}

std::vector<AnsiString> ListSubFolders(const AnsiString& folder) {
  std::vector<AnsiString> names;
  std::string sys = ToSystemPath(folder);
  DIR* d = ::opendir(sys.empty() ? "." : sys.c_str());
  if (!d) return names;
  if (!sys.empty() && sys.back() != '/') sys += '/';
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (::stat((sys + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(FromSystemPath(e->d_name));
  }
  ::closedir(d);
  return names;
}

AnsiString LoadFileBytes(const AnsiString& path) {
  // Without O_NONBLOCK a pipe standing at the path would hold the open until someone writes.
  int fd = ::open(ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    throw EFOpenError(Format("ファイル %s を開けません"_sj, path));
  }
  AnsiString bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw EFOpenError(Format("ファイル %s を読めません"_sj, path));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

// Follows symbolic links from Path to the name that is no link; that name may not exist yet.
// False for a loop, an overlong chain, or a link that cannot be read.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n < 0) return errno == EINVAL || errno == ENOENT;  // EINVAL: no link
    if (n == 0 || static_cast<size_t>(n) == sizeof buf) return false;
    std::string link(buf, static_cast<size_t>(n));
    path = link.front() == '/' ? link : path.substr(0, path.rfind('/') + 1) + link;
  }
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A save's temporary file is named ".<name>.~<pid>.<six characters>" beside the file. Only a
// process killed between naming it and the rename can leave one; no reader takes such a name.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".~"; }

std::string TemporaryName(const std::string& folder, const std::string& name) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned long long> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long v = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^ static_cast<unsigned long long>(now.tv_sec) ^
                         (++counter * 0x9E3779B97F4A7C15ULL);
  std::string tail;
  for (int i = 0; i < 6; ++i, v /= 62) tail += kChars[v % 62];
  return folder + TemporaryPrefix(name) + std::to_string(::getpid()) + "." + tail;
}

// Removes the temporary files of earlier saves of Name whose process no longer runs: what a
// save killed between naming its temporary file and the rename left behind.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return;
  const std::string prefix = TemporaryPrefix(name);
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (!entry.starts_with(prefix)) continue;
    std::string_view rest = entry.substr(prefix.size());
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 6 ||
        rest.substr(0, dot).find_first_not_of("0123456789") != std::string_view::npos || dot > 9)
      continue;
    pid_t pid = static_cast<pid_t>(std::atol(std::string(rest.substr(0, dot)).c_str()));
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its process may still be saving
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// Gives the written file Fd its name Tmp. A file made unnamed gets the name through its
// descriptor; false when that is not possible (the caller then writes a named file).
bool LinkUnnamed(int fd, std::string& tmp, const std::string& folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 16; ++tries) {
    tmp = TemporaryName(folder, name);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    return ::linkat(fd, "", AT_FDCWD, tmp.c_str(), AT_EMPTY_PATH) == 0;
  }
  return false;
}

// Writes Bytes into Fd with the old file's owner (where allowed) and mode, and syncs it.
bool FillTemporary(int fd, std::string_view bytes, bool hadOld, const struct stat& old) {
  bool ok = WriteAll(fd, bytes);
  if (hadOld && ::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
  ok = ok && ::fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644) == 0;
  return ok && ::fsync(fd) == 0;
}

}  // namespace

void SaveFileBytes(const AnsiString& path, std::string_view bytes) {
  auto fail = [&]() { throw EFCreateError(Format("ファイル %s を作成できません"_sj, path)); };
  std::string target = ToSystemPath(path);
  if (target.empty() || !FollowLinks(target)) fail();
  struct stat old;
  bool hadOld = ::stat(target.c_str(), &old) == 0;
  if (!hadOld && errno != ENOENT) fail();
  int existing = -1;
  if (hadOld) {
    // Only a plain file its user may read and write is replaced. Root passes every access
    // check, so a file whose write bits are all clear is read-only for everybody.
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) fail();
    existing = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (existing < 0) fail();
  }
  const std::string folder = target.substr(0, target.rfind('/') + 1);
  const std::string name = target.substr(folder.size());
  RemoveLeftovers(folder, name);

  // The new content goes into an unnamed file first, so that a save killed while writing
  // leaves nothing; it is named only for the rename. Where the system makes no unnamed files,
  // a named temporary file is written.
  std::string tmp;
  bool named = false, folderRefuses = false;
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    bool ok = FillTemporary(fd, bytes, hadOld, old);
    named = ok && LinkUnnamed(fd, tmp, folder, name);
    ::close(fd);
    if (!ok) {
      if (existing >= 0) ::close(existing);
      fail();
    }
  } else {
    folderRefuses = errno == EACCES || errno == EPERM;
  }
  if (!named && !folderRefuses) {
    fd = -1;
    for (int tries = 0; tries < 16 && fd < 0; ++tries) {
      tmp = TemporaryName(folder, name);
      fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd >= 0) {
      bool ok = FillTemporary(fd, bytes, hadOld, old);
      ok = ::close(fd) == 0 && ok;
      if (!ok) {
        ::unlink(tmp.c_str());
        if (existing >= 0) ::close(existing);
        fail();
      }
      named = true;
    } else {
      folderRefuses = errno == EACCES || errno == EPERM;
    }
  }
  if (!named) {
    // A folder that takes no new file: a writable file there is written in place, the one
    // case where a write failing half way can leave the file cut.
    bool ok = folderRefuses && existing >= 0 && WriteAll(existing, bytes) &&
              ::ftruncate(existing, static_cast<off_t>(bytes.size())) == 0 && ::fsync(existing) == 0;
    ok = (existing < 0 || ::close(existing) == 0) && ok;
    if (!ok) fail();
    return;
  }
  if (existing >= 0) ::close(existing);
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    fail();
  }
  // The rename itself reaches the disk with the folder; a power cut cannot undo the save then.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}
