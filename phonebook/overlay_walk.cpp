#include "phonebook/overlay_walk.h"
