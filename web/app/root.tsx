// Start-up of the web interface in every window: page behaviour, theme, fatal handlers, the view.
import { Component, render, type ComponentChildren, type VNode } from 'preact';
import { pageBridge, type NativeBridge } from '../src/native/bridge';
import { EntryForm } from '../src/entry/EntryForm';
import { BubbleStack } from '../src/notify/BubbleStack';
import { popoverServices } from '../src/popover/services';
import { TimerPopover } from '../src/popover/TimerPopover';
import { EntryWindow } from '../src/shell/EntryWindow';
import { scheduleUpdateChecks } from '../src/update/schedule';
import { updateService } from '../src/update/updates';
import { UpdateView } from '../src/update/UpdateView';
import { SettingsView, settingsServices } from '../src/settings/SettingsView';
import { nativeCommands } from '../src/native/commands';
import { frameworkOps } from '../src/native/framework';
import { SessionClient } from '../src/session/session';
import { Walkthrough } from '../src/welcome/Walkthrough';
import { WelcomeView } from '../src/welcome/WelcomeView';
import { stillWhenHidden } from '../src/styles/stillWhenHidden';
import { watchTheme } from '../src/theme/theme';
import { installPageBehaviour } from './behaviour';
import { showFatal } from './fatal';
import { hasPopoverClass, windowOf, type WindowLabel } from './views';

export function viewFor(label: WindowLabel, bridge: NativeBridge): VNode {
  if (label === 'entry') return <EntryWindow bridge={bridge} Form={EntryForm} />;
  if (label === 'main') return <TimerPopover services={popoverServices(bridge)} />;
  if (label === 'update') return <UpdateView bridge={bridge} />;
  if (label === 'notify') return <BubbleStack bridge={bridge} />;
  if (label === 'settings') return <SettingsView services={settingsServices(bridge)} />;
  if (label === 'welcome') return <WelcomeView session={new SessionClient(bridge)} />;
  // The walkthrough (`getstarted`): finishing lands on the popover, where the week it talks about is.
  const commands = nativeCommands(bridge);
  const finish = () => {
    void commands.showTimerWindow().catch(() => undefined);
    void frameworkOps(bridge).closeWindow().catch(() => undefined);
  };
  return <Walkthrough commands={commands} session={new SessionClient(bridge)} onFinish={finish} />;
}

interface GuardProps {
  bridge: NativeBridge;
  children: ComponentChildren;
}

/** Sends a render failure of any view to the fatal overlay. */
export class RenderGuard extends Component<GuardProps, { failed: boolean }> {
  state = { failed: false };
  componentDidCatch(error: unknown, info?: { componentStack?: string }) {
    showFatal(this.props.bridge, `Component stack:${info?.componentStack || ' (none)'}`, error);
    // Marks the error handled; the overlay covers the window from now on.
    this.setState({ failed: true });
  }
  render() {
    return this.state.failed ? null : this.props.children;
  }
}

export function installFatalHandlers(bridge: NativeBridge, win: Window = window): void {
  win.addEventListener('error', (event) => {
    showFatal(bridge, 'An error was thrown.', event.error ?? event.message);
  });
  win.addEventListener('unhandledrejection', (event) => {
    showFatal(bridge, 'A promise was rejected and nothing caught it.', event.reason);
  });
}

export function startPage(win: Window = window, bridge: NativeBridge = pageBridge): void {
  const doc = win.document;
  const label = windowOf(win.location.search);
  if (hasPopoverClass(label)) doc.body.classList.add('window--popover');
  installPageBehaviour(win);
  stillWhenHidden(doc);
  void watchTheme(bridge);
  installFatalHandlers(bridge, win);
  if (label === 'main') scheduleUpdateChecks(updateService(bridge));
  const root = doc.getElementById('root');
  try {
    render(<RenderGuard bridge={bridge}>{viewFor(label, bridge)}</RenderGuard>, root!);
  } catch (error) {
    showFatal(bridge, 'The window failed while it was being drawn.', error, doc);
  }
}
