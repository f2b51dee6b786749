// Runs the tests of one file in order, each with the application started afresh under automation.
// A test file exports `tests`: a list of { name, run(context) }; context has `driver` (the
// WebDriver client with the application's session), `home` and `binary`.
import { pathToFileURL } from 'node:url';
import { Driver } from './webdriver.mjs';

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
  }
}
process.exit(failed ? 1 : 0);
