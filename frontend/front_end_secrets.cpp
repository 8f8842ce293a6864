/*
 * Zeroes the front end's process-wide settings and buffers, then has the platform drop its rebuilt
 * command line.
 */
#include "frontend/front_end_secrets.h"

#include "frontend/program_state.h"
#include "frontend/run_settings.h"
#include "platform/platform.h"
#include "scrypt/secure_zero.h"

void WipeFrontEndSecrets() {
  secure_zero(&Settings, sizeof Settings);
  secure_zero(TokenBuffer, sizeof TokenBuffer);
  secure_zero(LineBuffer, sizeof LineBuffer);
  platform::ForgetCommandLine();
}
