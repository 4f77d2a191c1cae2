#include "platform/ProfileText.h"
