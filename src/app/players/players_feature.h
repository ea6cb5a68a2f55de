#pragma once
// The player panel beside the console: the list, its menu and the switch,
// fed by the player-list timer and the server's replies.
#include "app/app_services.h"
#include "app/description_builder.h"
#include "base/worker_set.h"
#include "players/player_list.h"

namespace vestrant {

class ToolsFeature;

class PlayersFeature {
 public:
  // Every player action refreshes the monitor's figures.
  PlayersFeature(AppServices& app, ToolsFeature& tools);
  PlayersFeature(const PlayersFeature&) = delete;
  PlayersFeature& operator=(const PlayersFeature&) = delete;

  // With `self` null the events are bound to nothing that can run.
  static void Describe(DescriptionBuilder& b, PlayersFeature* self);

  PlayerList& List() { return list_; }

 private:
  // Where the plugin's file is read; joined after the list has gone.
  WorkerSet readers_;
  PlayerList list_;
};

}  // namespace vestrant
