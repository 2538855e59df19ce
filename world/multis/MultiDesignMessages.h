// The object manager's handlers of the multis' server messages: the house design (0xD8), the
// multi version (0xBF 0x1D) and sub-command 0x1F, which is bound and ignored. Main thread.
#pragma once

#include "net/core/QMNetMessage.h"

void HandleHouseDesign(QMNetMessageReceivePtr message);
void HandleMultiVersion(QMNetMessageReceivePtr message);
void HandleSubCommand1F(QMNetMessageReceivePtr message);
// Binds the three on the game connection and the 0xBF dispatcher.
void RegisterMultiMessageHandlers();
