// The guarded frame: a small x64 routine with unwind data of its own and an
// exception handler in that data, as a compiler would emit for a __try
// block. The routine loads the four argument registers and calls the DLL;
// the handler is asked only during the search for a handler, never during
// an unwind (flag @except), and then only when no frame below handled the
// exception.
#include "emulator/win32/guarded_frame.h"

namespace {

UnhandledInDllListener unhandledListener = nullptr;

}  // namespace

extern "C" {

// The language handler named in the frame's unwind data.
EXCEPTION_DISPOSITION GuardedFrameHandler(EXCEPTION_RECORD* record, void* /*establisherFrame*/,
                                          CONTEXT* /*context*/, void* /*dispatcherContext*/) {
    constexpr DWORD kUnwinding = EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND;
    if ((record->ExceptionFlags & kUnwinding) == 0 && unhandledListener != nullptr) {
        unhandledListener(*record);
    }
    return ExceptionContinueSearch;
}

// std::uintptr_t GuardedCall(const void* routine, const std::uintptr_t* values)
// 40 bytes of stack: the callee's 32-byte home area, and RSP aligned to 16
// at the call.
std::uintptr_t GuardedCall(const void* routine, const std::uintptr_t* values);

asm(R"(
    .text
    .p2align 4
    .globl GuardedCall
    .def GuardedCall; .scl 2; .type 32; .endef
    .seh_proc GuardedCall
GuardedCall:
    .seh_handler GuardedFrameHandler, @except
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %r10
    movq (%r10), %rcx
    movq 8(%r10), %rdx
    movq 16(%r10), %r8
    movq 24(%r10), %r9
    callq *%rax
    nop
    addq $40, %rsp
    ret
    .seh_endproc
)");

}  // extern "C"

void SetUnhandledInDllListener(UnhandledInDllListener listener) { unhandledListener = listener; }

std::uintptr_t CallThroughGuardedFrame(const void* routine, const DllCallArguments& arguments) {
    return GuardedCall(routine, arguments.values);
}
