#pragma once

// The two hash components and every low-level routine beneath them.

#include "crypto/base/MiscObj.h"
#include "crypto/hash/SHA2Hash.h"
#include "crypto/hash/SHA3Hash.h"
#include "crypto/hash/cshake.h"
#include "crypto/hash/sha1.h"
#include "crypto/hash/sha2.h"
#include "crypto/hash/sha3.h"
