// The page procedures of the wizard, one per page number of the layout.
#pragma once

#ifdef _WIN32
#include <windows.h>

// The procedure of page `page`; null for numbers without a page.
DLGPROC page_procedure(int page);
#endif
