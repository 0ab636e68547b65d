// Software mouse pointer: its state and the tasks that draw it.
#pragma once

void mptr_install();
void mptr_keyon();
void mptr_hide();
void mptr_show();
