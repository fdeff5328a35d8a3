#pragma once

// The two AES components, and the cores beneath them.

#include "crypto/aes/AESEncryption.h"
#include "crypto/aes/AESGCM.h"
#include "crypto/aes/Gcm.h"
#include "crypto/aes/aes.h"
#include "crypto/cipher/modes.h"
