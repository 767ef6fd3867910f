#include "FakePrompts_helper.h"
