// The logic behind the main window's presentation: the fields of the
// picture file names, the advert links they carry, and what a click on the
// right strip does. No window needed.
#pragma once
#include <string>
#include <vector>

// Fields of a picture file name, separated by "`": 0 width, 1 height,
// 2 free, 3 (adverts) the link text, which ends with the file's ".jpg".
struct PictureName {
  bool has_size;  // fields 0 and 1 are both whole numbers
  int width, height;
  std::string link;  // field 3 with "!" -> "/", "$" -> "?", "@" -> "&"; "" when absent
};
PictureName parse_picture_name(const std::string& file_name);

// What a click on the advert strip does with its link text L.
enum AdvertActionKind { kAdvertNothing, kAdvertWeb, kAdvertProgram };
struct AdvertAction {
  AdvertActionKind kind;
  std::string target;  // the address, or the program's path
  std::string folder;  // working folder of a program
};
// Longer than 8 characters: "http://" + L without its last 4 characters.
// Exactly 8: the program LP + "PTWK\N\N.exe", N = the first 4 characters,
// run in LP + "PTWK\N". Anything shorter: nothing.
AdvertAction advert_action(const std::string& LP, const std::string& link);

// The rotation pick: the integer part of r (in [0, 1)) times the entry count.
int rotation_pick(double r, int count);

// F12 terminator: position of the last name in snapshot order that equals
// target without regard to case, or -1.
int last_matching_process(const std::vector<std::string>& names, const std::string& target);

// "Pitchwright 1.0 .:: Quillfen ::." -> "Pitchwright 1.0 | ABOUT".
std::string about_caption(const std::string& main_caption);
