// Fatal-signal capture over sigaction with an alternate stack.
#include "platform/CrashSignals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <pthread.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

const char* const kCrashRegisterNames[CrashContext::kRegisterCount] = {
    "RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "RBP", "RSP", "R8",
    "R9",  "R10", "R11", "R12", "R13", "R14", "R15", "RIP", "EFLAGS"};

namespace
{
constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;

CrashCallback g_callback = nullptr;
volatile sig_atomic_t g_inCrash = 0;
alignas(16) unsigned char g_altStack[kAltStackSize];
thread_local uintptr_t t_stackTop = 0;

void FillRegisters(const ucontext_t* uc, CrashContext& context)
{
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    const int order[CrashContext::kRegisterCount] = {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI,
                                                     REG_RBP, REG_RSP, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                                     REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP, REG_EFL};
    for (int i = 0; i < CrashContext::kRegisterCount; ++i)
        context.registers[i] = static_cast<uint64_t>(g[order[i]]);
    context.instructionAddress = static_cast<uintptr_t>(g[REG_RIP]);
    // Bit 1 of the page-fault error code marks a write.
    context.accessWasWrite = (g[REG_ERR] & 2) != 0;
#else
    (void)uc;
    (void)context;
#endif
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void* ucontext)
{
    if (g_inCrash)
        _exit(255); // a fault while reporting: no second report
    g_inCrash = 1;

    CrashContext context;
    context.signalNumber = signalNumber;
    context.signalCode = info ? info->si_code : 0;
    context.exceptionCode = ExceptionCodeFromSignal(signalNumber, context.signalCode);
    if (ucontext)
        FillRegisters(static_cast<const ucontext_t*>(ucontext), context);
    if (signalNumber == SIGSEGV || signalNumber == SIGBUS)
    {
        context.hasAccessInfo = true;
        context.dataAddress = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    }
    context.stackTop = t_stackTop;

    if (g_callback)
        g_callback(context);
    _exit(255); // exit code -1
}
} // namespace

uint32_t ExceptionCodeFromSignal(int signalNumber, int signalCode)
{
    switch (signalNumber)
    {
    case SIGSEGV:
        return 0xC0000005; // ACCESS_VIOLATION
    case SIGBUS:
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006; // DATATYPE_MISALIGNMENT, IN_PAGE_ERROR
    case SIGILL:
        return (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (signalCode)
        {
        case FPE_INTDIV:
            return 0xC0000094;
        case FPE_INTOVF:
            return 0xC0000095;
        case FPE_FLTDIV:
            return 0xC000008E;
        case FPE_FLTOVF:
            return 0xC0000091;
        case FPE_FLTUND:
            return 0xC0000093;
        case FPE_FLTRES:
            return 0xC000008F;
        case FPE_FLTSUB:
            return 0xC000008C;
        default:
            return 0xC0000090; // FLT_INVALID_OPERATION
        }
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? 0x80000004 : 0x80000003;
    default:
        // A signal with no fault code of its own: a code of the customer range that keeps the signal number.
        return 0xE0000000u | static_cast<uint32_t>(signalNumber);
    }
}

bool InstallCrashHandlers(CrashCallback callback)
{
    // backtrace() loads its unwinder on first use, which is not safe inside a handler.
    void* warm[1];
    backtrace(warm, 1);

    stack_t altStack{};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    if (sigaltstack(&altStack, nullptr) != 0)
        return false;

    g_callback = callback;
    g_inCrash = 0;
    RecordThreadStackTop();

    struct sigaction action
    {
    };
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kCaughtSignals)
        if (sigaction(sig, &action, nullptr) != 0)
            return false;
    return true;
}

void RemoveCrashHandlers()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kCaughtSignals)
        sigaction(sig, &action, nullptr);
    g_callback = nullptr;
}

void RecordThreadStackTop()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &base, &size) == 0)
        t_stackTop = reinterpret_cast<uintptr_t>(base) + size;
    pthread_attr_destroy(&attr);
}

bool ReadMemorySafely(uintptr_t address, void* out, size_t size)
{
    if (size == 0)
        return true;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}
