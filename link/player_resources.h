// The resource numbers of the player's files in torvane.exe (RCDATA), in the order of kPlayerFiles. Read by the
// resource compiler too: preprocessor lines only.
#ifndef TORVANE_PLAYER_RESOURCES_H
#define TORVANE_PLAYER_RESOURCES_H
#define TORVANE_PLAYER_RESOURCE_FIRST 300
#endif
