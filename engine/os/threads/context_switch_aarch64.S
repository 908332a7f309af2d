// Context switch for aarch64 (AAPCS64): x19-x30, d8-d15 and FPCR go onto
// the old stack; the new stack's are restored.
//
// Saved frame (176 bytes), from the saved stack pointer upward:
//   +0 x19 x20  +16 x21 x22  +32 x23 x24  +48 x25 x26  +64 x27 x28
//   +80 x29 x30 (x30: where to resume)  +96..+159 d8-d15  +160 FPCR
//
// A new thread's frame resumes in vorlak_context_entry with the start
// routine in x20 and its argument in x19.
#if defined(__aarch64__)

  .text

// void vorlak_context_switch(void** saveStackPointer, void* loadStackPointer)
  .globl vorlak_context_switch
  .type vorlak_context_switch, %function
  .p2align 4
vorlak_context_switch:
  .cfi_startproc
  sub sp, sp, #176
  .cfi_adjust_cfa_offset 176
  stp x19, x20, [sp, #0]
  stp x21, x22, [sp, #16]
  stp x23, x24, [sp, #32]
  stp x25, x26, [sp, #48]
  stp x27, x28, [sp, #64]
  stp x29, x30, [sp, #80]
  stp d8, d9, [sp, #96]
  stp d10, d11, [sp, #112]
  stp d12, d13, [sp, #128]
  stp d14, d15, [sp, #144]
  mrs x9, fpcr
  str x9, [sp, #160]

  mov x9, sp
  str x9, [x0]
  mov sp, x1

  ldr x9, [sp, #160]
  msr fpcr, x9
  ldp x19, x20, [sp, #0]
  ldp x21, x22, [sp, #16]
  ldp x23, x24, [sp, #32]
  ldp x25, x26, [sp, #48]
  ldp x27, x28, [sp, #64]
  ldp x29, x30, [sp, #80]
  ldp d8, d9, [sp, #96]
  ldp d10, d11, [sp, #112]
  ldp d12, d13, [sp, #128]
  ldp d14, d15, [sp, #144]
  add sp, sp, #176
  .cfi_adjust_cfa_offset -176
  ret
  .cfi_endproc
  .size vorlak_context_switch, .-vorlak_context_switch

// First code of every new thread: call start(argument), which never returns.
  .globl vorlak_context_entry
  .type vorlak_context_entry, %function
  .p2align 4
vorlak_context_entry:
  .cfi_startproc
  .cfi_undefined x30
  mov x29, #0
  mov x0, x19
  blr x20
  brk #0
  .cfi_endproc
  .size vorlak_context_entry, .-vorlak_context_entry

#endif

  .section .note.GNU-stack,"",%progbits
