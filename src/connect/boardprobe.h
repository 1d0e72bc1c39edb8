#pragma once
// The probe and the scans moved to the board layer: the session owns the connection.
#include "board/boardconnection.h"
