/*
 * Preloaded into 32-bit Wine when it runs under qemu's user-mode emulator (scripts/wine-prefix.sh).
 *
 * Wine's SIGSEGV handler decides what a fault is by the trap number in the signal frame: 14, a
 * page fault, is passed to its virtual memory code, which commits guard pages, serves write
 * watches and turns a bad pointer handed to a system call into an error for the caller. The
 * emulator (qemu 7.2) leaves that number at -1 for every access fault it detects on the host
 * side, which is all of them. Wine then takes each fault for an unknown trap and raises an
 * illegal-instruction exception: faults Wine would have handled end the process instead (the
 * saver's drawing thread in the middle of a system call, DirectSound's mixer), and a program's
 * own access violation is reported with the wrong code.
 *
 * Here Wine's handler is wrapped, and a frame without a trap number is given the page-fault
 * number, as the kernel gives it: a SIGSEGV the emulator raises for a guest is always a memory
 * access. The error code (read, write, user) the emulator does fill in correctly.
 * Built with -nostdlib: the C library's own sigaction is found at run time.
 */

extern void *dlsym(void *handle, const char *name);

#define GW_RTLD_NEXT ((void *)-1)
#define GW_SIGSEGV 11
#define GW_SA_SIGINFO 4
#define GW_SIG_DFL ((void *)0)
#define GW_SIG_IGN ((void *)1)

/* The i386 C library's struct sigaction and ucontext_t, as far as they are used here. */
struct gw_sigaction {
    void *handler;
    unsigned int mask[32];
    int flags;
    void (*restorer)(void);
};
#define GW_UCONTEXT_GREGS_OFFSET 20 /* uc_flags, uc_link, uc_stack (three words) */
#define GW_REG_TRAPNO 12
#define GW_TRAP_PAGE_FAULT 14u
#define GW_TRAP_UNSET 0xffffffffu

typedef void (*info_handler)(int, void *, void *);
typedef int (*sigaction_function)(int, const struct gw_sigaction *, struct gw_sigaction *);

static info_handler wrapped_segv_handler;

static void segv_with_trap_number(int signal, void *info, void *context) {
    unsigned int *registers = (unsigned int *)((char *)context + GW_UCONTEXT_GREGS_OFFSET);
    if (registers[GW_REG_TRAPNO] == GW_TRAP_UNSET) registers[GW_REG_TRAPNO] = GW_TRAP_PAGE_FAULT;
    wrapped_segv_handler(signal, info, context);
}

int sigaction(int signal, const struct gw_sigaction *action, struct gw_sigaction *old) {
    static sigaction_function next;
    if (!next) next = (sigaction_function)dlsym(GW_RTLD_NEXT, "sigaction");
    if (signal == GW_SIGSEGV && action && (action->flags & GW_SA_SIGINFO) && action->handler != GW_SIG_DFL &&
        action->handler != GW_SIG_IGN && action->handler != (void *)segv_with_trap_number) {
        struct gw_sigaction wrapped = *action;
        wrapped_segv_handler = (info_handler)action->handler;
        wrapped.handler = (void *)segv_with_trap_number;
        return next(signal, &wrapped, old);
    }
    return next(signal, action, old);
}
