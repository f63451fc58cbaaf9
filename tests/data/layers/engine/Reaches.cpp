#include "engine/Work.h"
#include "app/MainForm.h"
