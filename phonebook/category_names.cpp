#include "phonebook/category_names.h"
