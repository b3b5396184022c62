// What the user's own OpenAL Soft configuration says about the sound back-ends.
#pragma once

#include <string>
#include <vector>

namespace torvan {

// The files OpenAL Soft reads its settings from on this system, in the order it reads
// them (a later file wins): /etc/openal/alsoft.conf, alsoft.conf in each of
// $XDG_CONFIG_DIRS (the least important first), ~/.alsoftrc, $XDG_CONFIG_HOME/alsoft.conf
// (~/.config/alsoft.conf), alsoft.conf beside the program, and $ALSOFT_CONF.
std::vector<std::string> openAlConfigFiles();

// True when the files, read in that order, leave a back-end list ("drivers = ...") in
// the general block. Missing files count as empty.
bool configNamesAudioDrivers(const std::vector<std::string>& files);

}  // namespace torvan
