#include "WindowImage.h"
