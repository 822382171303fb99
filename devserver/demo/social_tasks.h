#pragma once
// The demo service's social tasks for the signed-in user: the task list (one of every kind, some
// already sent), his submissions in each state, and the send of a proof, which stores the
// screenshots and answers pending. A story task needs the user's handle.
namespace devserver {

class DemoKit;

void installDemoSocialTasks(DemoKit& kit);

}  // namespace devserver
