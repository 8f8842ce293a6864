/*
 * A C program that uses Vardhash's library as its users do: built against
 * the installed header and library alone (tests/consumers/check.sh), it
 * checks keys of the known-answer file through each form of the interface.
 *
 *     consumer KNOWN_ANSWERS [MAX_CASES]
 *
 * The cases of up to two runs (at most MAX_CASES of them, where an
 * emulated processor makes every run slow) give their key through
 * vardhash_derive; the first case of two runs also through a duration
 * derivation that its progress callback stops after two runs, and through
 * the steps, ended between runs after two (a case of two runs is always
 * among those checked). Prints what it checked; exits 0 when every key is
 * as known.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vardhash.h>

#define MAX_PASSWORD 256

struct known_answer {
  unsigned runs;
  unsigned char password[MAX_PASSWORD];
  size_t password_len;
  unsigned char salt[VARDHASH_SALT_BYTES];
  int salted;
  unsigned char key[VARDHASH_KEY_BYTES];
};

static int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/* Decodes hex (its whole length) into out, at most capacity bytes. */
static int decode(const char *hex, unsigned char *out, size_t capacity, size_t *len) {
  size_t digits = strlen(hex), i;
  if (digits % 2 != 0 || digits / 2 > capacity) return 0;
  for (i = 0; i < digits / 2; ++i) {
    int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return 0;
    out[i] = (unsigned char)(high * 16 + low);
  }
  *len = digits / 2;
  return 1;
}

/* One case line: "runs password-hex|- salt-hex|- key-hex". */
static int parse(char *line, struct known_answer *known) {
  char *runs = strtok(line, " \r\n"), *password = strtok(NULL, " \r\n");
  char *salt = strtok(NULL, " \r\n"), *key = strtok(NULL, " \r\n");
  size_t len = 0;
  if (runs == NULL || password == NULL || salt == NULL || key == NULL) return 0;
  known->runs = (unsigned)strtoul(runs, NULL, 10);
  known->password_len = 0;
  if (strcmp(password, "-") != 0 &&
      !decode(password, known->password, sizeof known->password, &known->password_len))
    return 0;
  known->salted = strcmp(salt, "-") != 0;
  if (known->salted && (!decode(salt, known->salt, sizeof known->salt, &len) || len != 32))
    return 0;
  return decode(key, known->key, sizeof known->key, &len) && len == 32;
}

static const unsigned char *salt_of(const struct known_answer *known) {
  return known->salted ? known->salt : NULL;
}

static int stop_after(void *context, uint32_t runs, uint64_t elapsed_ms) {
  (void)elapsed_ms;
  return runs >= *(const unsigned *)context;
}

static int failures = 0;

static void expect_key(const char *form, const struct known_answer *known, int status,
                       const unsigned char *key) {
  if (status != VARDHASH_OK) {
    printf("%s: %s\n", form, vardhash_strerror(status));
    ++failures;
  } else if (memcmp(key, known->key, VARDHASH_KEY_BYTES) != 0) {
    printf("%s: not the known key\n", form);
    ++failures;
  }
}

/* The same case through the duration form and the steps. */
static void check_other_forms(const struct known_answer *known) {
  unsigned char key[VARDHASH_KEY_BYTES];
  uint32_t runs = 0;
  vardhash_derivation *derivation = NULL;
  int status = vardhash_derive_timed(known->password, known->password_len, salt_of(known),
                                     30000, stop_after, (void *)&known->runs, key, &runs, NULL);
  expect_key("a duration run stopped by its callback", known, status, key);
  if (runs != known->runs) ++failures;

  status = vardhash_begin(&derivation, known->password, known->password_len, salt_of(known), 10);
  while (status >= 0 && vardhash_runs(derivation) < known->runs)
    status = vardhash_next_run(derivation);
  if (derivation != NULL) vardhash_end(derivation, key, &runs, NULL);
  expect_key("steps ended between runs", known, status < 0 ? status : VARDHASH_OK, key);
  if (runs != known->runs) ++failures;
}

int main(int argc, char **argv) {
  char line[1024];
  struct known_answer known;
  unsigned checked = 0, other_forms = 0;
  unsigned long max_cases = argc == 3 ? strtoul(argv[2], NULL, 10) : (unsigned long)-1;
  FILE *file;
  if (argc < 2 || argc > 3 || (file = fopen(argv[1], "r")) == NULL) {
    fprintf(stderr, "usage: consumer KNOWN_ANSWERS [MAX_CASES]\n");
    return 2;
  }
  while (checked < max_cases && fgets(line, sizeof line, file) != NULL) {
    unsigned char key[VARDHASH_KEY_BYTES];
    if (line[0] == '#' || line[0] == '\n') continue;
    if (!parse(line, &known)) {
      fprintf(stderr, "a line of %s is not a case\n", argv[1]);
      return 2;
    }
    if (known.runs > 2 || (known.runs < 2 && other_forms == 0 && checked + 1 == max_cases))
      continue;
    expect_key("vardhash_derive", &known,
               vardhash_derive(known.password, known.password_len, salt_of(&known), known.runs,
                               key),
               key);
    ++checked;
    if (known.runs == 2 && other_forms == 0) {
      check_other_forms(&known);
      ++other_forms;
    }
  }
  fclose(file);
  printf("library %s: %u known keys through vardhash_derive, %u case through the duration "
         "form and the steps; %d failure(s)\n",
         vardhash_version(), checked, other_forms, failures);
  return failures == 0 && checked > 0 && other_forms == 1 ? 0 : 1;
}
