// What the front end holds of the password and the key, wiped before the
// process ends: the settings, the token and line buffers, and the
// platform's copy of the command line.
#ifndef VARDHASH_FRONTEND_FRONT_END_SECRETS_H
#define VARDHASH_FRONTEND_FRONT_END_SECRETS_H

// WipeFrontEndSecrets: overwrites Settings (Flags included), TokenBuffer
// and LineBuffer with zeros, and has the platform forget the command line
// it rebuilt (platform::ForgetCommandLine). Called on every way out of the
// program once the command line has been read.
void WipeFrontEndSecrets();

#endif  // VARDHASH_FRONTEND_FRONT_END_SECRETS_H
