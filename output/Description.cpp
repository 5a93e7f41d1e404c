#include "Description.h"
