/*
 * Connects the player list to the server, the monitor and the background readers through hooks,
 * and describes its panel on the console page. The list asks and acts through these hooks alone,
 * so it needs no knowledge of the features behind them. They hold references to the app and the
 * tools, which must therefore outlive this object.
 */
#include "app/players/players_feature.h"

#include "app/console/console_feature.h"
#include "app/frame/pages.h"
#include "app/tools/tools_feature.h"
#include "server/console_page.h"

namespace vestrant {

// The workers are declared before the list, so they exist before the hook that spawns on them can
// run. The monitor is fetched when its hook is called, not here.
PlayersFeature::PlayersFeature(AppServices& app, ToolsFeature& tools)
    : list_(app.Dir(), app.GetSettings(), app.GetUi(), app.Shared().player_list,
            PlayerList::Hooks{
                .send = [&app](std::string_view t) { app.Server().Send(t); },
                .append_console = [&app](std::string_view t) { app.Server().Append(t); },
                .refresh_monitor = [&tools] { tools.Monitor().RefreshInBackground(); },
                // A server that was told to stop is asked nothing more.
                .server_started =
                    [&app] { return app.Server().Control().StatusRunning() && !app.Server().Control().StopPending(); },
                .send_query = [&app](std::string_view t) { app.Server().Control().SendQuery(t); },
                .post = [&app](std::function<void()> task) { app.GetPoster().Post(std::move(task)); },
                .run_off_gui = [this](std::function<void()> task) { readers_.Spawn(std::move(task)); },
                .count_shown = [&app](int count) { app.Server().Control().SetPlayersOnline(count); }}) {
  // Done in the body because the filter comes from the finished list.
  app.Server().Control().FilterLines(list_.LineFilter());
}

void PlayersFeature::Describe(DescriptionBuilder& b, PlayersFeature* self) {
  using K = ControlKind;
  namespace c = console_page;
  b.In(kPlayerPanelPlace);
  b.Add(K::kLabel, c::kPlayersCaption, kConsolePage, {656, 0, 140, 16}, "玩家列表 (在线:0)");
  ControlSpec& players = b.Add(K::kListBox, c::kPlayers, kConsolePage, {652, 16, 136, 360});
  players.on.context = [self] { self->list_.OnRightClick(); };
  b.Add(K::kMenu, c::kPlayersMenu, kConsolePage, {}).items = PlayerList::MenuEntries();

  ControlSpec& players_switch = b.Add(K::kComboBox, c::kPlayersSwitch, kConsolePage, {652, 384, 136, 28});
  // The order fixes the index OnSwitchChanged receives: 0 shows the list, 1 turns it off.
  players_switch.items = {"显示玩家列表", "取消玩家列表"};
  players_switch.on.select = [self](int index) { self->list_.OnSwitchChanged(index); };
}

}  // namespace vestrant
