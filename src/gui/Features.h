#pragma once

class CommandRegistry;

// Every feature of the program adds its commands here, one line each.
void registerAllFeatures(CommandRegistry& registry);
