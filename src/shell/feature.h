// What one feature adds to the application: its state objects, its commands and its step of the orderly shutdown.
// The core lists every feature once; their states are made and their shutdown steps run in the order of that list.
//
//   // commands/terminal/commands.cpp
//   const Feature feature{.manage = manage_states, .add_commands = add_commands, .shut_down = kill_sessions};
#pragma once

namespace orvanta {

class App;
class CommandTable;

struct Feature {
  void (*manage)(App&) = nullptr;
  void (*add_commands)(CommandTable&) = nullptr;
  void (*shut_down)(App&) = nullptr;
};

}  // namespace orvanta
