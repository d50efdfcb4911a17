#include "../app/App.h"
