/*
 * Defines the link addresses and the fan site's short name that the header declares.
 */
#include "site_links.h"

const char kHomeAddress[] = "http://www.quillfen.example/";
const char kFanSiteAddress[] = "http://www.goalmouth.example/";
const char kFanSiteShortName[] = "GM";
const char kCommunityAddress[] = "http://www.tinkerlane.example/";
