/*
 * Preloaded into 32-bit Wine when it runs under qemu's user-mode emulator (scripts/wine-prefix.sh).
 *
 * Wine reserves the 32-bit address space at every process start by asking for fixed places with
 * MAP_FIXED_NOREPLACE and halving any range it does not get. The emulator (qemu 7.2) ignores that
 * flag: it treats the address as a hint and maps the range somewhere else. Wine keeps what landed
 * above its user-space limit, so the whole upper 2 GiB fills with such stray ranges, and Wine's
 * reservation of that area then fails and is halved down to every single 64 KiB piece: tens of
 * thousands of emulated calls, about a minute of processor time for each program start.
 *
 * Here the flag means what the kernel makes it mean: the range is mapped where asked, or not at
 * all (EEXIST). Built with -nostdlib: the C library's own mmap64 is found at run time.
 */
typedef unsigned int size32;

extern void *dlsym(void *handle, const char *name);
extern int *__errno_location(void);
extern int munmap(void *address, size32 length);

#define GW_RTLD_NEXT ((void *)-1)
#define GW_MAP_FAILED ((void *)-1)
#define GW_MAP_FIXED_NOREPLACE 0x100000
#define GW_EEXIST 17

typedef void *(*mmap64_function)(void *, size32, int, int, int, long long);

static void *mapped_where_asked(mmap64_function map, void *address, size32 length, int protection, int flags,
                                int file, long long offset) {
    void *mapped = map(address, length, protection, flags & ~GW_MAP_FIXED_NOREPLACE, file, offset);
    if (mapped != GW_MAP_FAILED && mapped != address) {
        munmap(mapped, length);
        *__errno_location() = GW_EEXIST;
        return GW_MAP_FAILED;
    }
    return mapped;
}

void *mmap64(void *address, size32 length, int protection, int flags, int file, long long offset) {
    static mmap64_function next;
    if (!next) next = (mmap64_function)dlsym(GW_RTLD_NEXT, "mmap64");
    if (flags & GW_MAP_FIXED_NOREPLACE) return mapped_where_asked(next, address, length, protection, flags, file, offset);
    return next(address, length, protection, flags, file, offset);
}
