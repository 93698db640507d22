// The web addresses of the links bar and the About box, and the fan site's
// short name shown in the links bar. Kept here, in one place, so a release
// can point them elsewhere without touching the windows.
#pragma once

extern const char kHomeAddress[];       // the maker's home page ("> Home")
extern const char kFanSiteAddress[];    // the fan site ("> " + short name, About)
extern const char kFanSiteShortName[];  // shown after "> " in the links bar
extern const char kCommunityAddress[];  // the community site (About)
