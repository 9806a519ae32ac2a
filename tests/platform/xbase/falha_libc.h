// Failures of the C library's file calls, below every layer of the program (Qt, the table engine, libzip's
// reads): a shared library that wraps write, pwrite, fsync, fdatasync, rename, renameat, renameat2, link,
// linkat, unlink and unlinkat. Linked into a test program before the C library (or preloaded with
// LD_PRELOAD), it passes every call through until it is armed; armed, it counts the chosen calls on files
// under one folder and fails the n-th of them with the chosen errno, as a full disk or a failing device
// would.
//
//   krd_falha_arma(pasta, KRD_FALHA_RENAME | KRD_FALHA_WRITE, 7, ENOSPC, KRD_FALHA_LINK, EPERM);
//   ... the run ...
//   krd_falha_contagem();   // calls counted so far; krd_falha_ocorreu(): whether the 7th came
//
// With LD_PRELOAD the variable KRD_FALHA_LIBC="<folder>:<calls mask>:<n>:<errno>" arms it at load.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KRD_FALHA_WRITE = 1,   // write, pwrite (and their 64-bit forms)
    KRD_FALHA_FSYNC = 2,   // fsync, fdatasync
    KRD_FALHA_RENAME = 4,  // rename, renameat, renameat2
    KRD_FALHA_LINK = 8,    // link, linkat
    KRD_FALHA_UNLINK = 16, // unlink, unlinkat
    KRD_FALHA_TODAS = 31,
};

// Counts the calls of `chamadas` on files under `pasta` and fails call number `alvo` (1-based; 0: none; -n:
// call n and every one after it, as a disk that stays full) with `erro`; calls of `recusadas` under `pasta`
// always fail with `erroRecusa` (link() on a file system without links) and are not counted.
void krd_falha_arma(const char *pasta, int chamadas, int alvo, int erro, int recusadas, int erroRecusa);
void krd_falha_desarma(void);
int krd_falha_contagem(void);
int krd_falha_ocorreu(void);

#ifdef __cplusplus
}
#endif
