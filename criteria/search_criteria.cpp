#include "criteria/search_criteria.h"
