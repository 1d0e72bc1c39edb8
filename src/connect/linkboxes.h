#pragma once
// The boxes for the link's errors moved to the board layer with the connection.
#include "board/linkboxes.h"
