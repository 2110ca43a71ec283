import './controller/app-root';
