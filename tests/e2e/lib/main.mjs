// Runs the tests of one file in order, each with the application started afresh under automation.
// A test file exports `tests`: a list of { name, run(context) }; context has `driver` (the
// WebDriver client with the application's session), `home` and `binary`.
import { connect } from 'node:net';
import { pathToFileURL } from 'node:url';
import { Driver, waitFor } from './webdriver.mjs';

// The single-instance socket of the application (under the sandbox's private /tmp).
const instanceSocket = '/tmp/ai_morvik_tovarin_time_si.sock';

// Answers whether an instance still listens: a launch while the previous one is still exiting
// would hand its arguments over to it and end at once.
function instanceListens() {
  return new Promise((resolve) => {
    const socket = connect(instanceSocket);
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

const file = process.argv[2];
const { tests, args = [] } = await import(pathToFileURL(file).href);
let failed = 0;
for (const test of tests) {
  const driver = await Driver.start();
  try {
    await driver.launch(process.env.TT_E2E_BINARY, test.args ?? args);
    await test.run({ driver, home: process.env.HOME, binary: process.env.TT_E2E_BINARY });
    console.log(`ok - ${test.name}`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${test.name}\n  ${String(error?.stack ?? error).replaceAll('\n', '\n  ')}`);
  } finally {
    await driver.quit();
    await waitFor(async () => !(await instanceListens()), 30000, 'the application to exit');
  }
}
process.exit(failed ? 1 : 0);
