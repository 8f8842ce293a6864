/*
 * A Windows program linked against vardhash.dll the way Microsoft's linker
 * links one: through the import library vardhash.lib, by lld-link, with no
 * C runtime at all (an entry point of its own, no default libraries:
 * kernel32 and vardhash alone). It derives the key of one run with an
 * empty password and no salt and prints the library's version and the key,
 *
 *     library 1.1.0.1
 *     key a8ea62a6...
 *
 * then exits 0; or prints the failure's message and exits 1. Built and
 * checked by tests/install/check-windows-dev-zip.sh.
 */
#include <vardhash.h>

/* The three calls of kernel32 it makes, declared as Windows documents them. */
typedef void *Handle;
#define STANDARD_OUTPUT ((unsigned long)-11) /* STD_OUTPUT_HANDLE */
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void *bytes, unsigned long count,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

static void write_text(const char *text) {
  unsigned long length = 0, written = 0;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle(STANDARD_OUTPUT), text, length, &written, NULL);
}

/* The entry point (lld-link /entry:start): no runtime has run before it. */
void __cdecl start(void) {
  static const char digits[] = "0123456789abcdef";
  unsigned char key[VARDHASH_KEY_BYTES];
  char hex[2 * VARDHASH_KEY_BYTES + 1];
  int status = vardhash_derive("", 0, NULL, 1, key);
  unsigned i;
  write_text("library ");
  write_text(vardhash_version());
  write_text("\r\n");
  if (status != VARDHASH_OK) {
    write_text(vardhash_strerror(status));
    write_text("\r\n");
    ExitProcess(1);
  }
  for (i = 0; i < VARDHASH_KEY_BYTES; ++i) {
    hex[2 * i] = digits[key[i] >> 4];
    hex[2 * i + 1] = digits[key[i] & 15];
  }
  hex[2 * VARDHASH_KEY_BYTES] = '\0';
  write_text("key ");
  write_text(hex);
  write_text("\r\n");
  ExitProcess(0);
}
