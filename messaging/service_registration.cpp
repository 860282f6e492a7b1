#include "messaging/service_registration.h"
