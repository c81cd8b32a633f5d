// veltrix-bench-floor: the least work any exact duplicate finder must do on a
// tree, as the anchor the benchmarks measure veltrix-cli against. Not part of
// the product.
//
//   veltrix-bench-floor FOLDER [THREADS (2)]
//
// It walks FOLDER with getdents64 and fstatat (no links followed, every
// entry below included), groups the regular files by size, and reads every
// file that shares its size with another, whole, on THREADS threads, with the
// folder handles kept open (as many as the open-file limit allows; a file in
// a folder beyond that is opened by its path from FOLDER). It compares
// nothing: the time it takes is what reading the candidates costs. Prints the
// files, folders, candidates and bytes read.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Folder {
  int fd = -1;          // kept open, or -1
  std::string path;     // relative to the search folder, "" or ending in "/"
};

struct File {
  std::uint64_t size;
  std::uint32_t folder;
  std::uint32_t name;  // position in the name pool
};

struct Tree {
  std::vector<Folder> folders;
  std::vector<File> files;
  std::string names;  // each ending in a zero byte
};

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

void Walk(int rootFd, std::size_t keepOpen, Tree& tree) {
  tree.folders.push_back({rootFd, ""});
  std::vector<char> buffer(1 << 16);
  for (std::size_t i = 0; i < tree.folders.size(); ++i) {
    int fd = tree.folders[i].fd;
    if (fd < 0) {
      fd = ::openat(rootFd, tree.folders[i].path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
    }
    for (;;) {
      const long got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
          tree.files.push_back({static_cast<std::uint64_t>(st.st_size), static_cast<std::uint32_t>(i),
                                static_cast<std::uint32_t>(tree.names.size())});
          tree.names.append(name).push_back('\0');
        } else if (S_ISDIR(st.st_mode)) {
          Folder sub;
          sub.path = tree.folders[i].path + name + "/";
          if (tree.folders.size() < keepOpen) {
            sub.fd = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          }
          tree.folders.push_back(std::move(sub));
        }
      }
    }
    if (tree.folders[i].fd < 0) ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: veltrix-bench-floor FOLDER [THREADS]\n");
    return 2;
  }
  const int threads = argc == 3 ? std::max(1, std::atoi(argv[2])) : 2;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const std::size_t keepOpen = limit.rlim_cur > 256 ? static_cast<std::size_t>(limit.rlim_cur) - 128 : 64;

  const int rootFd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  Tree tree;
  Walk(rootFd, keepOpen, tree);
  std::sort(tree.files.begin(), tree.files.end(),
            [](const File& a, const File& b) { return a.size < b.size; });

  // The candidates: files of a size shared with another (empty files need no read).
  std::vector<const File*> candidates;
  for (std::size_t begin = 0; begin < tree.files.size();) {
    std::size_t end = begin + 1;
    while (end < tree.files.size() && tree.files[end].size == tree.files[begin].size) ++end;
    if (end - begin >= 2 && tree.files[begin].size > 0) {
      for (std::size_t k = begin; k < end; ++k) candidates.push_back(&tree.files[k]);
    }
    begin = end;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> bytes{0};
  auto reader = [&] {
    std::vector<char> buffer(256 << 10);
    std::uint64_t mine = 0;
    for (;;) {
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= candidates.size()) break;
      const File& file = *candidates[k];
      const Folder& folder = tree.folders[file.folder];
      const char* name = tree.names.c_str() + file.name;
      const int fd = folder.fd >= 0 ? ::openat(folder.fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                                    : ::openat(rootFd, (folder.path + name).c_str(),
                                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        mine += static_cast<std::uint64_t>(got);
      }
      ::close(fd);
    }
    bytes.fetch_add(mine);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(reader);
  reader();
  for (auto& thread : pool) thread.join();
  std::printf("%zu files, %zu folders, %zu candidates, %llu bytes read\n", tree.files.size(),
              tree.folders.size(), candidates.size(), static_cast<unsigned long long>(bytes.load()));
  return 0;
}
