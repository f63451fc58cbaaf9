#include "engine/Work.h"
