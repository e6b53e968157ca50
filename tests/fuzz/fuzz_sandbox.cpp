#include "tests/fuzz/fuzz_sandbox.h"

#include <fcntl.h>
#include <ftw.h>
#include <linux/mount.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

bool gFuzzReplay = false;

namespace {

bool gInside = false;

// Environment variables kept from outside: sanitizer and symbolizer
// settings, the search path and the locale. Everything else (and any
// secret in it) stays outside.
constexpr const char* kKeptVariables[] = {
    "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH",
    "LLVM_SYMBOLIZER_PATH", "PATH", "LANG", "LC_ALL", "TZ"};
std::vector<std::pair<std::string, std::string>> gEnvironment;

// Less available than one allocation may take (fuzz_support.cpp).
constexpr const char* kMemInfo =
    "MemTotal:        1048576 kB\n"
    "MemFree:           98304 kB\n"
    "MemAvailable:      98304 kB\n"
    "SwapTotal:             0 kB\n"
    "SwapFree:              0 kB\n";

[[noreturn]] void Refuse(const std::string& what) {
  std::fprintf(stderr, "fuzz sandbox: %s: %s\n", what.c_str(), std::strerror(errno));
  std::fprintf(stderr, "fuzz sandbox: this target needs user namespaces (or root); not run\n");
  std::fflush(stderr);
  std::_Exit(kFuzzNoSandbox);
}

void Check(bool ok, const std::string& what) {
  if (!ok) Refuse(what);
}

bool WriteFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

void MakePath(const std::string& path, mode_t mode = 0755) {
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      const std::string step = path.substr(0, i);
      if (mkdir(step.c_str(), mode) != 0 && errno != EEXIST) Refuse("mkdir " + step);
    }
}

void MakeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  Check(fd >= 0, "create " + path);
  close(fd);
}

// Mount flags that a bind of `path` must keep: a user namespace may not
// clear the ones the outside set.
unsigned long LockedFlags(const std::string& path) {
  struct statvfs s {};
  if (statvfs(path.c_str(), &s) != 0) return 0;
  unsigned long f = 0;
  if (s.f_flag & ST_NOSUID) f |= MS_NOSUID;
  if (s.f_flag & ST_NODEV) f |= MS_NODEV;
  if (s.f_flag & ST_NOEXEC) f |= MS_NOEXEC;
  if (s.f_flag & ST_NOATIME) f |= MS_NOATIME;
  if (s.f_flag & ST_NODIRATIME) f |= MS_NODIRATIME;
  if (s.f_flag & ST_RELATIME) f |= MS_RELATIME;
  return f;
}

// Binds `from` at `to`; read-only binds are read-only with every mount
// below them (one remount per mount where the kernel lacks mount_setattr).
void Bind(const std::string& from, const std::string& to, bool writable, bool devices = false) {
  Check(mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0, "bind " + from);
  if (writable) return;
  mount_attr attr{};
  attr.attr_set = MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | (devices ? 0 : MOUNT_ATTR_NODEV);
  if (syscall(SYS_mount_setattr, AT_FDCWD, to.c_str(), AT_RECURSIVE, &attr, sizeof attr) == 0) return;
  Check(mount(nullptr, to.c_str(), nullptr,
              MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | LockedFlags(to), nullptr) == 0,
        "read-only " + from);
}

// The paths libFuzzer reads and writes, from its arguments.
struct TPaths {
  std::vector<std::string> writable, readable;
  bool onlyWatches = false;  // a parent process that runs no input
};

std::string Absolute(const std::string& p) {
  if (!p.empty() && p[0] == '/') return p;
  char cwd[4096];
  Check(getcwd(cwd, sizeof cwd) != nullptr, "getcwd");
  return std::string(cwd) + "/" + p;
}

std::string Folder(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == 0 ? "/" : p.substr(0, slash);
}

bool IsFolder(const std::string& p) {
  struct stat s {};
  return stat(p.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

// libFuzzer goes on to use the arguments after the current folder has
// changed: relative paths in them are made absolute.
void MakeAbsolute(char*& arg, std::size_t valueAt) {
  const std::string a = arg;
  if (valueAt >= a.size() || a[valueAt] == '/') return;
  const std::string full = a.substr(0, valueAt) + Absolute(a.substr(valueAt));
  arg = strdup(full.c_str());  // for the whole process, as argv is
}

constexpr const char* kPathFlags[] = {"artifact_prefix", "exact_artifact_path", "merge_control_file",
                                      "mutation_graph_file", "features_dir", "dict",
                                      "data_flow_trace"};

TPaths ArgumentPaths(int argc, char** argv) {
  TPaths out;
  bool corpus = !gFuzzReplay;  // libFuzzer adds inputs to the first folder only
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.empty()) continue;
    if (a[0] != '-') {
      MakeAbsolute(argv[i], 0);
      const std::string p = argv[i];
      if (IsFolder(p))
        (std::exchange(corpus, false) ? out.writable : out.readable).push_back(p);
      else if (access(p.c_str(), F_OK) == 0)
        out.readable.push_back(Folder(p));
      continue;
    }
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos) continue;
    const std::string flag = a.substr(a.find_first_not_of('-'), eq - a.find_first_not_of('-'));
    for (const char* f : kPathFlags)
      if (flag == f) MakeAbsolute(argv[i], eq + 1);
    a = argv[i];
    const std::string value = a.substr(eq + 1);
    if ((flag == "fork" || flag == "jobs" || flag == "workers") && std::atoi(value.c_str()) > 0)
      out.onlyWatches = true;
    if ((flag == "merge" || flag == "set_cover_merge" || flag == "minimize_crash" ||
         flag == "cleanse_crash") && value == "1")
      out.onlyWatches = true;
    if (value.empty()) continue;
    const std::string p = Absolute(value);
    if (flag == "artifact_prefix") {
      const std::string dir = p.back() == '/' ? p.substr(0, p.size() - 1) : Folder(p);
      if (IsFolder(dir)) out.writable.push_back(dir);
    } else if (flag == "exact_artifact_path" || flag == "merge_control_file" ||
               flag == "mutation_graph_file") {
      if (IsFolder(Folder(p))) out.writable.push_back(Folder(p));
    } else if (flag == "features_dir") {
      if (IsFolder(p)) out.writable.push_back(p);
    } else if (flag == "dict" || flag == "data_flow_trace") {
      if (access(p.c_str(), F_OK) == 0) out.readable.push_back(IsFolder(p) ? p : Folder(p));
    } else if (flag == "seed_inputs") {
      // Files by name, separated by commas, or "@" and a file holding that
      // list (as -fork hands them to the processes it starts).
      std::string list = value;
      if (value[0] == '@') {
        const std::string listFile = Absolute(value.substr(1));
        out.readable.push_back(Folder(listFile));
        list.clear();
        if (FILE* f = std::fopen(listFile.c_str(), "r")) {
          char buf[4096];
          for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) list.append(buf, n);
          std::fclose(f);
        }
      }
      std::vector<std::string> files;
      for (std::size_t from = 0, to; from <= list.size(); from = to + 1) {
        to = std::min(list.find(',', from), list.size());
        files.push_back(list.substr(from, to - from));
      }
      for (const std::string& file : files)
        if (!file.empty()) out.readable.push_back(Folder(Absolute(file)));
    }
  }
  return out;
}

// The executable's folder, bound read-only so that the symbolizer of a
// sanitizer report finds it.
std::string ExecutableFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  Check(n > 0, "readlink /proc/self/exe");
  buf[n] = 0;
  return Folder(buf);
}

void EnterNamespaces() {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0) {
    WriteFile("/proc/self/setgroups", "deny");
    Check(WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n"), "uid_map");
    Check(WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"), "gid_map");
    return;
  }
  // Without user namespaces, root may still make the others.
  Check(unshare(CLONE_NEWNS | CLONE_NEWNET) == 0, "unshare");
}

void LoopbackUp() {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  Check(s >= 0, "socket");
  ifreq req{};
  std::strcpy(req.ifr_name, "lo");
  Check(ioctl(s, SIOCGIFFLAGS, &req) == 0, "loopback flags");
  req.ifr_flags = short(req.ifr_flags | IFF_UP);
  Check(ioctl(s, SIOCSIFFLAGS, &req) == 0, "loopback up");
  close(s);
}

void SetEnvironment() {
  clearenv();
  for (const auto& [name, value] : gEnvironment) setenv(name.c_str(), value.c_str(), 1);
  setenv("HOME", kFuzzHome, 1);
  setenv("TMPDIR", kFuzzTmp, 1);
  setenv("PWD", kFuzzCwd, 1);
  setenv("XDG_CONFIG_HOME", "/scratch/home/.config", 1);
  setenv("XDG_DATA_HOME", "/scratch/home/.local/share", 1);
  setenv("XDG_STATE_HOME", "/scratch/home/.local/state", 1);
  setenv("XDG_CACHE_HOME", "/scratch/home/.cache", 1);
  setenv("XDG_RUNTIME_DIR", "/scratch/run", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
  remove(path);  // the sandbox's root may remove what a program made unwritable
  return 0;
}

}  // namespace

void EnterFuzzSandbox(int* argc, char*** argv) {
  const TPaths paths = ArgumentPaths(*argc, *argv);
  if (paths.onlyWatches) return;
  for (const char* name : kKeptVariables)
    if (const char* v = std::getenv(name)) gEnvironment.emplace_back(name, v);

  // The new root is a fixed empty folder beside the executable: every
  // process mounts its own tree over it, and nothing is left behind.
  const std::string exeFolder = ExecutableFolder();
  const std::string root = exeFolder + "/fuzz-sandbox";
  if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) Refuse("mkdir " + root);
  const pid_t pid = getpid();

  EnterNamespaces();
  Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "private mounts");
  Check(mount("tmpfs", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") == 0,
        "root tmpfs");
  auto in = [&](const std::string& p) { return root + p; };

  for (const char* sys : {"/usr", "/etc", "/var/cache/fontconfig"}) {
    if (!IsFolder(sys)) continue;
    MakePath(in(sys));
    Bind(sys, in(sys), false);
  }
  for (const char* link : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    struct stat s {};
    if (lstat(link, &s) != 0) continue;
    if (S_ISLNK(s.st_mode)) {
      char target[4096];
      const ssize_t n = readlink(link, target, sizeof target - 1);
      Check(n > 0, std::string("readlink ") + link);
      target[n] = 0;
      Check(symlink(target, in(link).c_str()) == 0, std::string("symlink ") + link);
    } else if (S_ISDIR(s.st_mode)) {
      MakePath(in(link));
      Bind(link, in(link), false);
    }
  }

  // Of /proc only this process and a few system-wide files (memory and
  // processor figures, the sanitizers' maps and threads).
  const std::string self = "/proc/" + std::to_string(pid);
  MakePath(in(self));
  Bind(self, in(self), false);
  Check(symlink(std::to_string(pid).c_str(), in("/proc/self").c_str()) == 0, "symlink /proc/self");
  for (const char* f : {"/proc/cpuinfo", "/proc/stat", "/proc/uptime", "/proc/loadavg",
                        "/proc/version"}) {
    MakeFile(in(f));
    Bind(f, in(f), false);
  }
  // The machine the families see has the memory the sanitizer grants one
  // allocation, so that what they check before a big allocation holds.
  MakeFile(in("/proc/meminfo"));
  WriteFile(in("/proc/meminfo").c_str(), kMemInfo);
  MakePath(in("/dev"));
  for (const char* dev : {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom"}) {
    MakeFile(in(dev));
    Bind(dev, in(dev), false, true);
  }
  Check(symlink("/proc/self/fd", in("/dev/fd").c_str()) == 0, "symlink /dev/fd");

  // libFuzzer's folders and the executable's at their own paths; longer
  // paths after the folders that may hold them.
  std::vector<std::pair<std::string, bool>> binds{{exeFolder, false}};
  for (const std::string& p : paths.readable) binds.emplace_back(p, false);
  for (const std::string& p : paths.writable) binds.emplace_back(p, true);
  std::stable_sort(binds.begin(), binds.end(),
                   [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
  // A folder named twice is bound once, writable if either asks.
  for (auto it = binds.begin(); it != binds.end(); ++it)
    for (auto later = it + 1; later != binds.end();)
      if (later->first == it->first) {
        it->second = it->second || later->second;
        later = binds.erase(later);
      } else {
        ++later;
      }
  for (const auto& [path, writable] : binds) {
    MakePath(in(path));
    Bind(path, in(path), writable);
  }

  MakePath(in("/scratch"));
  Check(mount("tmpfs", in("/scratch").c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=256m,mode=0755") == 0,
        "scratch tmpfs");
  // /tmp is the scratch's, unless libFuzzer's folders are bound there.
  if (access(in("/tmp").c_str(), F_OK) != 0)
    Check(symlink("scratch/tmp", in("/tmp").c_str()) == 0, "symlink /tmp");
  Check(mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
              nullptr) == 0,
        "read-only root");

  Check(chdir(root.c_str()) == 0, "chdir new root");
  Check(syscall(SYS_pivot_root, ".", ".") == 0, "pivot_root");
  Check(umount2(".", MNT_DETACH) == 0, "detach old root");
  Check(chdir("/") == 0, "chdir /");
  LoopbackUp();

  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Check(null >= 0 && dup2(null, 0) == 0, "stdin from /dev/null");
  close(null);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  gInside = true;
  ResetFuzzSandbox();
}

void ResetFuzzSandbox() {
  if (!gInside) __builtin_trap();
  chdir("/");
  // Everything under /scratch, never following links or leaving the mount.
  nftw("/scratch", RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  for (const char* p : {"/scratch/home/.config", "/scratch/home/.local/share",
                        "/scratch/home/.local/state", "/scratch/home/.cache",
                        "/scratch/home/Documents", "/scratch/tmp", "/scratch/cwd"})
    MakePath(p);
  MakePath("/scratch/run", 0700);
  if (chdir(kFuzzCwd) != 0) __builtin_trap();
  SetEnvironment();
}
