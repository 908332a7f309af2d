// Context switch for x86-64 (System V): callee-saved registers, MXCSR and
// the x87 control word go onto the old stack; the new stack's are restored.
//
// Saved frame, from the saved stack pointer upward:
//   +0 x87 control word   +8 MXCSR
//   +16 r15  +24 r14  +32 r13  +40 r12  +48 rbx  +56 rbp  +64 return address
//
// A new thread's frame returns into vorlak_context_entry with the start
// routine in r13 and its argument in r12.
#if defined(__x86_64__)

  .text

// void vorlak_context_switch(void** saveStackPointer, void* loadStackPointer)
  .globl vorlak_context_switch
  .type vorlak_context_switch, @function
  .p2align 4
vorlak_context_switch:
  .cfi_startproc
  pushq %rbp
  .cfi_adjust_cfa_offset 8
  pushq %rbx
  .cfi_adjust_cfa_offset 8
  pushq %r12
  .cfi_adjust_cfa_offset 8
  pushq %r13
  .cfi_adjust_cfa_offset 8
  pushq %r14
  .cfi_adjust_cfa_offset 8
  pushq %r15
  .cfi_adjust_cfa_offset 8
  subq $16, %rsp
  .cfi_adjust_cfa_offset 16
  stmxcsr 8(%rsp)
  fnstcw (%rsp)

  movq %rsp, (%rdi)
  movq %rsi, %rsp

  ldmxcsr 8(%rsp)
  fldcw (%rsp)
  addq $16, %rsp
  .cfi_adjust_cfa_offset -16
  popq %r15
  .cfi_adjust_cfa_offset -8
  popq %r14
  .cfi_adjust_cfa_offset -8
  popq %r13
  .cfi_adjust_cfa_offset -8
  popq %r12
  .cfi_adjust_cfa_offset -8
  popq %rbx
  .cfi_adjust_cfa_offset -8
  popq %rbp
  .cfi_adjust_cfa_offset -8
  ret
  .cfi_endproc
  .size vorlak_context_switch, .-vorlak_context_switch

// First code of every new thread: call start(argument), which never returns.
// The return address is marked undefined so unwinders stop here.
  .globl vorlak_context_entry
  .type vorlak_context_entry, @function
  .p2align 4
vorlak_context_entry:
  .cfi_startproc
  .cfi_undefined rip
  xorl %ebp, %ebp
  movq %r12, %rdi
  callq *%r13
  ud2
  .cfi_endproc
  .size vorlak_context_entry, .-vorlak_context_entry

#endif

  .section .note.GNU-stack,"",@progbits
