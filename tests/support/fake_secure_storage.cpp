#include "support/fake_secure_storage.h"
