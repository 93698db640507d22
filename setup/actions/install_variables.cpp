#include "install_variables.h"

#include <string.h>

// The token values arrive with the file installation; until then a text is
// used as written, which is also what expansion does when its scratch
// buffer cannot be had.
uint32_t expand_install_variables(SetupState&, char* output, const char* text,
                                  uint32_t output_size) {
  uint32_t length = (uint32_t)strlen(text);
  if (output && output_size > 0) {
    uint32_t n = length < output_size - 1 ? length : output_size - 1;
    memmove(output, text, n);
    output[n] = 0;
  }
  return length;
}
