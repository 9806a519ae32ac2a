#define _GNU_SOURCE
#include "platform/xbase/falha_libc.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static struct {
    int armado;
    char pasta[PATH_MAX];
    size_t tamanho;
    int chamadas, alvo, erro, recusadas, erroRecusa;
    int contagem, ocorreu;
} estado;

// The next definition of `nome` after this library: the C library's.
#define PROXIMA(retorno, nome, argumentos)                                                                   \
    static retorno(*f) argumentos = NULL;                                                                    \
    if (!f)                                                                                                  \
    f = (retorno(*) argumentos)dlsym(RTLD_NEXT, nome)

static int armado(void)
{
    return __atomic_load_n(&estado.armado, __ATOMIC_ACQUIRE);
}

static int dentro(const char *caminho)
{
    if (!caminho || strncmp(caminho, estado.pasta, estado.tamanho) != 0)
        return 0;
    return caminho[estado.tamanho] == '\0' || caminho[estado.tamanho] == '/';
}

// `fd`'s path (or `dirfd` + `caminho`) into `saida`.
static void doDescritor(int fd, char *saida, size_t tamanho)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, saida, tamanho - 1);
    saida[n > 0 ? n : 0] = '\0';
}

static const char *absoluto(int dirfd, const char *caminho, char *saida, size_t tamanho)
{
    if (!caminho || caminho[0] == '/')
        return caminho;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            base[0] = '\0';
    } else {
        doDescritor(dirfd, base, sizeof base);
    }
    snprintf(saida, tamanho, "%s/%s", base, caminho);
    return saida;
}

// Whether the call (of kind `tipo`, touching `a` or `b`) fails; sets errno when it does.
static int falha(int tipo, const char *a, const char *b)
{
    if (!dentro(a) && !dentro(b))
        return 0;
    if (estado.recusadas & tipo) {
        errno = estado.erroRecusa;
        return 1;
    }
    if (!(estado.chamadas & tipo))
        return 0;
    const int n = __atomic_add_fetch(&estado.contagem, 1, __ATOMIC_SEQ_CST);
    if (estado.alvo > 0 ? n != estado.alvo : estado.alvo == 0 || n < -estado.alvo)
        return 0;
    estado.ocorreu = 1;
    errno = estado.erro;
    return 1;
}

static int falhaFd(int tipo, int fd)
{
    if (!armado())
        return 0;
    char caminho[PATH_MAX];
    doDescritor(fd, caminho, sizeof caminho);
    return falha(tipo, caminho, NULL);
}

static int falhaCaminhos(int tipo, int d1, const char *c1, int d2, const char *c2)
{
    if (!armado())
        return 0;
    char a[PATH_MAX], b[PATH_MAX];
    return falha(tipo, absoluto(d1, c1, a, sizeof a), c2 ? absoluto(d2, c2, b, sizeof b) : NULL);
}

void krd_falha_arma(const char *pasta, int chamadas, int alvo, int erro, int recusadas, int erroRecusa)
{
    __atomic_store_n(&estado.armado, 0, __ATOMIC_RELEASE);
    snprintf(estado.pasta, sizeof estado.pasta, "%s", pasta);
    estado.tamanho = strlen(estado.pasta);
    while (estado.tamanho > 1 && estado.pasta[estado.tamanho - 1] == '/')
        estado.pasta[--estado.tamanho] = '\0';
    estado.chamadas = chamadas;
    estado.alvo = alvo;
    estado.erro = erro;
    estado.recusadas = recusadas;
    estado.erroRecusa = erroRecusa;
    estado.contagem = 0;
    estado.ocorreu = 0;
    __atomic_store_n(&estado.armado, 1, __ATOMIC_RELEASE);
}

void krd_falha_desarma(void)
{
    __atomic_store_n(&estado.armado, 0, __ATOMIC_RELEASE);
}

int krd_falha_contagem(void)
{
    return __atomic_load_n(&estado.contagem, __ATOMIC_SEQ_CST);
}

int krd_falha_ocorreu(void)
{
    return estado.ocorreu;
}

__attribute__((constructor)) static void armaDoAmbiente(void)
{
    const char *v = getenv("KRD_FALHA_LIBC");
    char pasta[PATH_MAX];
    int chamadas = 0, alvo = 0, erro = 0;
    if (v && sscanf(v, "%4095[^:]:%d:%d:%d", pasta, &chamadas, &alvo, &erro) == 4)
        krd_falha_arma(pasta, chamadas, alvo, erro, 0, 0);
}

ssize_t write(int fd, const void *dados, size_t n)
{
    PROXIMA(ssize_t, "write", (int, const void *, size_t));
    return falhaFd(KRD_FALHA_WRITE, fd) ? -1 : f(fd, dados, n);
}

ssize_t pwrite(int fd, const void *dados, size_t n, off_t pos)
{
    PROXIMA(ssize_t, "pwrite", (int, const void *, size_t, off_t));
    return falhaFd(KRD_FALHA_WRITE, fd) ? -1 : f(fd, dados, n, pos);
}

ssize_t pwrite64(int fd, const void *dados, size_t n, off64_t pos)
{
    PROXIMA(ssize_t, "pwrite64", (int, const void *, size_t, off64_t));
    return falhaFd(KRD_FALHA_WRITE, fd) ? -1 : f(fd, dados, n, pos);
}

int fsync(int fd)
{
    PROXIMA(int, "fsync", (int));
    return falhaFd(KRD_FALHA_FSYNC, fd) ? -1 : f(fd);
}

int fdatasync(int fd)
{
    PROXIMA(int, "fdatasync", (int));
    return falhaFd(KRD_FALHA_FSYNC, fd) ? -1 : f(fd);
}

int rename(const char *de, const char *para)
{
    PROXIMA(int, "rename", (const char *, const char *));
    return falhaCaminhos(KRD_FALHA_RENAME, AT_FDCWD, de, AT_FDCWD, para) ? -1 : f(de, para);
}

int renameat(int dde, const char *de, int dpara, const char *para)
{
    PROXIMA(int, "renameat", (int, const char *, int, const char *));
    return falhaCaminhos(KRD_FALHA_RENAME, dde, de, dpara, para) ? -1 : f(dde, de, dpara, para);
}

int renameat2(int dde, const char *de, int dpara, const char *para, unsigned int flags)
{
    PROXIMA(int, "renameat2", (int, const char *, int, const char *, unsigned int));
    return falhaCaminhos(KRD_FALHA_RENAME, dde, de, dpara, para) ? -1 : f(dde, de, dpara, para, flags);
}

int link(const char *de, const char *para)
{
    PROXIMA(int, "link", (const char *, const char *));
    return falhaCaminhos(KRD_FALHA_LINK, AT_FDCWD, de, AT_FDCWD, para) ? -1 : f(de, para);
}

int linkat(int dde, const char *de, int dpara, const char *para, int flags)
{
    PROXIMA(int, "linkat", (int, const char *, int, const char *, int));
    return falhaCaminhos(KRD_FALHA_LINK, dde, de, dpara, para) ? -1 : f(dde, de, dpara, para, flags);
}

int unlink(const char *caminho)
{
    PROXIMA(int, "unlink", (const char *));
    return falhaCaminhos(KRD_FALHA_UNLINK, AT_FDCWD, caminho, AT_FDCWD, NULL) ? -1 : f(caminho);
}

int unlinkat(int dirfd, const char *caminho, int flags)
{
    PROXIMA(int, "unlinkat", (int, const char *, int));
    return falhaCaminhos(KRD_FALHA_UNLINK, dirfd, caminho, AT_FDCWD, NULL) ? -1 : f(dirfd, caminho, flags);
}
