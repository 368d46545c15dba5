#pragma once
// The step between the level editor and the data sets: the editor keeps one file a level in
// episode folders (content/editor/Assets/Data/text/<set>/000_NORMAL/007_episode7/3.txt); the
// data set's package at the episode's position takes the folder's levels. Also the way back
// (a package written out as an episode folder for the editor) and the episode packages the
// editor's overview reads.
#include <string>

#include "data/Root.h"

namespace DataTool {

// "<content>/editor", the project folder designers run the editor in.
std::string EditorRoot(const std::string& content);

// Puts the levels of every episode folder of `set` below the project folder `editorRoot` into
// the set's package at the episode's position (episode 1 is the first package), numbered and
// keyed as the data set's own levels. `merged` counts the episodes taken. False, with the
// reason, on a folder that is not exactly 1.txt..N.txt, a level that does not read or an
// episode without a package; the tree is then left as it was.
bool MergeEpisodes(Data::Root& tree, const std::string& editorRoot, const std::string& set, std::string& error,
                   int* merged = nullptr);

// Writes "Episode<E>_package.txt" for every package of the tree into the set's text folder
// below `editorRoot` (creating it): what the editor's level overview reads.
bool WriteEpisodePackages(Data::Root& tree, const std::string& editorRoot, const std::string& set, std::string& error);

// Writes package `episode` (from 1) of the tree as an episode folder, as the editor saves
// levels. Refuses a folder that already exists, so a designer's work is never overwritten.
bool ExportEpisode(Data::Root& tree, const std::string& editorRoot, const std::string& set, int episode,
                   std::string& error);

// Writes the generator's pattern packages into the text folder below `editorRoot`.
bool WritePatternPackages(const std::string& editorRoot, std::string& error);

}  // namespace DataTool
