// scan: the least a compiler must do with its input: reads each file named in blocks of 64 KiB
// and finds every line feed with memchr; prints how many. Usage: scan FILE...
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  static char buf[1 << 16];
  unsigned long long lines = 0;
  for (int i = 1; i < argc; ++i) {
    std::FILE* f = std::fopen(argv[i], "rb");
    if (!f) {
      std::fprintf(stderr, "scan: can't open %s\n", argv[i]);
      return 1;
    }
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
      for (const char *p = buf, *e = buf + n;
           (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))));
           ++p)
        ++lines;
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) {
      std::fprintf(stderr, "scan: can't read %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("%llu\n", lines);
  return 0;
}
